/*
 * Hands the input to a script through a work file and collects what the script prints through a
 * pipe. Failures on the way are thrown as std::runtime_error.
 */
#include "tests/support/python_reference.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

namespace testsupport {

std::string PythonCommand() {
  return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

std::string RunPythonReference(const std::string& script, const std::string& input,
                               const std::string& work_file) {
  {
    // The inner block closes the file before the script opens it.
    std::ofstream out(work_file, std::ios::binary);
    out << input;
    if (!out) throw std::runtime_error("cannot write " + work_file);
  }
  // The single quotes keep spaces in paths together; a path must not itself hold one.
  const std::string command =
      PythonCommand() + " '" + std::string(TARNO_SOURCE_DIR) + "/" + script + "' '" + work_file + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  std::string output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  // Any exit status but 0 throws, and the output is dropped.
  if (pclose(pipe) != 0) throw std::runtime_error("failed: " + command);
  return output;
}

}  // namespace testsupport
