/*
 * Runs a command through the shell and gathers its output until the pipe ends; the exit status is
 * dropped.
 */
#include "tests/support/command_output.h"

#include <cstdio>

namespace testsupport {

std::string CommandOutput(const std::string& command) {
  std::string out;
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char block[4096];
  for (size_t n; (n = std::fread(block, 1, sizeof block, pipe)) > 0;) out.append(block, n);
  ::pclose(pipe);
  return out;
}

}  // namespace testsupport
