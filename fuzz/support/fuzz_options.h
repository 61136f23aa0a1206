// An option line from a fuzz input made safe to hand to an import: its
// slashes and backslashes are dropped and "%P" stands for the entry's own
// folder (with its slash), so that a path option ("Package=", "DBResource=",
// "BasePathname=") names nothing outside that folder but a bare name.
#pragma once
#include <string>

namespace fuzzsupport {

inline std::string ConfinedOptions(const std::string& line, const std::string& folder) {
  std::string options;
  for (size_t at = 0; at < line.size(); ++at) {
    if (line.compare(at, 2, "%P") == 0) {
      options += folder + "/";
      ++at;
    } else if (line[at] != '/' && line[at] != '\\') {
      options += line[at];
    }
  }
  return options;
}

}  // namespace fuzzsupport
