/*
 * Folds text in one pass, holding each blank back until a visible character follows it, so neither
 * end keeps one.
 */
#include "tests/support/folded_text.h"

#include <cstdint>

#include "session/session.h"

namespace testsupport {
namespace {

bool IsFoldedBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

// A no-break space in the platform's character set.
const std::string& NoBreakSpace() {
  static const std::string lmbcs = [] {
    char out[8];
    const uint16_t n = TranslateToLMBCS(nullptr, "\xC2\xA0", 2, out, sizeof out, 171);
    return std::string(out, n);
  }();
  return lmbcs;
}

}  // namespace

std::string FoldedText(const std::string& text) {
  std::string out;
  bool blank = false;
  const std::string& nbsp = NoBreakSpace();
  for (size_t i = 0; i < text.size(); ++i) {
    // An empty sequence would compare equal at every position, hence the check.
    const bool no_break = !nbsp.empty() && text.compare(i, nbsp.size(), nbsp) == 0;
    if (no_break) i += nbsp.size() - 1;
    if (IsFoldedBlank(text[i]) || no_break) {
      // Blanks before the first kept character leave this false, and a whole run sets it just
      // once: " a \t b " gives "a b".
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += text[i];
  }
  return out;
}

}  // namespace testsupport
