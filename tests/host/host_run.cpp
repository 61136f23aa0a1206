#include "tests/host/host_run.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace hosttest {

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

HostRun RunHost(const testsupport::TempDataDir& dir, const std::string& args, const std::string& env) {
  const std::string err_file = dir.File("stderr.txt");
  const std::string command = "cd " + Quoted(dir.path()) + " && " + env + " " + Quoted(TARNO_HOST_PROGRAM) +
                              " " + args + " 2>" + Quoted(err_file);
  HostRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) run.out.append(buf.data(), n);
  int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadFile(err_file);
  return run;
}

std::string ReadFile(const std::string& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

bool FileExists(const std::string& path) { return std::ifstream(path).good(); }

}  // namespace hosttest
