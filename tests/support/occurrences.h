// Counting a text's occurrences in an output.
#pragma once
#include <cstddef>
#include <string>

namespace testsupport {

// How often `part` occurs in `text`, occurrences not overlapping.
size_t Occurrences(const std::string& text, const std::string& part);

}  // namespace testsupport
