/*
 * Counts matches from left to right, resuming behind each one: "aa" occurs twice in "aaaa".
 */
#include "tests/support/occurrences.h"

namespace testsupport {

size_t Occurrences(const std::string& text, const std::string& part) {
  // An empty part would match at the same place forever.
  if (part.empty()) return 0;
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

}  // namespace testsupport
