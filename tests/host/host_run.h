// Running the built host program from the tests.
#pragma once
#include <string>
#include <vector>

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

// Starts the host program with `args` in the folder `dir`, its output
// thrown away, and answers its process ID without waiting for it.
int StartHost(const testsupport::TempDataDir& dir, const std::vector<std::string>& args);
// Waits for a started host: its wait status.
int WaitForHost(int pid);

std::string ReadFile(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace hosttest
