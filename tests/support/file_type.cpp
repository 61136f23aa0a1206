/*
 * Runs the file command through a shell pipe and returns its first output line without the line
 * break, or an empty text when nothing comes back.
 */
#include "tests/support/file_type.h"

#include <cstdio>

namespace testsupport {

std::string FileMimeType(const std::string& path) {
  const std::string command = "file -b --mime-type '" + path + "' 2>/dev/null";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return "";
  char line[128] = {};
  if (!std::fgets(line, sizeof line, pipe)) line[0] = '\0';
  ::pclose(pipe);
  std::string type = line;
  while (!type.empty() && (type.back() == '\n' || type.back() == '\r')) type.pop_back();
  return type;
}

}  // namespace testsupport
