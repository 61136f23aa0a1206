// Text compared as a reader sees it: white space folded to one blank and
// trimmed, a no-break space counting as a blank.
#pragma once
#include <string>

namespace testsupport {

std::string FoldedText(const std::string& text);

}  // namespace testsupport
