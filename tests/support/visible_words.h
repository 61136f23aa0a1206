// The words a reader sees on an HTML page, in order, for tests that check
// that a conversion keeps every word: the text outside markup, with the
// contents of head, title, script, style and template left out, comments
// and declarations dropped, character references decoded and the
// boundaries of block elements (p, div, br, li, td, option, ...) parting
// words; inline markup (b, span, a, ...) parts nothing.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

std::vector<std::string> VisibleWords(std::string_view html);

// The words of `text`, a plain text, split at white space (a no-break
// space in UTF-8 counting as white space).
std::vector<std::string> PlainWords(std::string_view text);

// The index in `expected` of the first word that `actual` does not hold in
// order (words of `actual` between them are allowed); npos when every word
// is there.
size_t FirstWordMissingInOrder(const std::vector<std::string>& expected, const std::vector<std::string>& actual);

// The words around `at`, blank-separated, for a failure message.
std::string WordsAround(const std::vector<std::string>& words, size_t at, size_t span = 6);

}  // namespace testsupport
