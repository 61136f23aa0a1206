// Running the built host program from the tests.
#pragma once
#include <string>

#include "tests/support/temp_dir.h"

namespace hosttest {

struct HostRun {
  int exit_code = -1;
  std::string out, err;
};

std::string Quoted(const std::string& s);

// Runs the host program with `args` (and `env`, "NAME=value ..." or "") in
// the folder `dir` (also the data directory unless `env` names another),
// capturing its output.
HostRun RunHost(const testsupport::TempDataDir& dir, const std::string& args, const std::string& env = "");

std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace hosttest
