// Comparisons and searches without regard to case.
#include "session/text_nocase.h"

#include <cstdint>
#include <cstring>

// Compares and searches bytes with ASCII letters folded, without allocating or keeping state.
// Equality tests of known length end in EqualNoCase; the terminated searches measure their texts
// and go through FindNoCaseIn. Search results point into the caller's text and live as long as it
// does.
bool EqualNoCase(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

bool EqualsNoCase(const char* a, size_t n, const char* b, size_t m) { return n == m && EqualNoCase(a, b, n); }

int CompareAsciiNoCaseUpTo(const char* a, const char* b, size_t length) {
  for (size_t i = 0; i < length; ++i) {
    // Unsigned values make bytes from 0x80 up sort after ASCII, whether or not char is signed.
    const unsigned char ca = static_cast<unsigned char>(AsciiLower(a[i]));
    const unsigned char cb = static_cast<unsigned char>(AsciiLower(b[i]));
    // A shared terminator ends the comparison with 0; "ab" against "abc" gives 0 - 99 = -99.
    if (ca != cb || ca == 0) return static_cast<int>(ca) - static_cast<int>(cb);
  }
  return 0;
}

int CompareAsciiNoCase(const char* a, const char* b) { return CompareAsciiNoCaseUpTo(a, b, SIZE_MAX); }

bool StartsWithNoCase(const char* p, const char* end, const char* word) {
  for (; *word; ++p, ++word) {
    // The end is tested before p is read, so a text shorter than the word fails without reading
    // past it.
    if (p == end || (!end && !*p) || AsciiLower(*p) != AsciiLower(*word)) return false;
  }
  return true;
}

bool StartsNoCase(const char* text, const char* word) { return text && word && StartsWithNoCase(text, nullptr, word); }

bool EndsWithNoCase(const char* text, size_t length, const char* ending) {
  if (!ending) return false;
  const size_t n = std::strlen(ending);
  // The length test comes first, because a longer ending would put the start before text. An empty
  // ending matches.
  return n <= length && EqualNoCase(text + length - n, ending, n);
}

namespace {

// The next place at or after `from` (below `end`) that holds byte c, or end.
const char* NextByte(const char* from, const char* end, char c) {
  const void* at = std::memchr(from, c, size_t(end - from));
  return at ? static_cast<const char*>(at) : end;
}

}  // namespace

const char* FindNoCaseIn(const char* text, size_t n, const char* value, size_t m) {
  if (m > n) return nullptr;
  if (m == 0) return text;
  // Only places that begin with the first byte, in either case, are compared
  // whole; each case's next place is kept, so no byte is searched twice.
  const char lower = AsciiLower(value[0]);
  const char upper = AsciiUpper(value[0]);
  // One past the last possible start: with n = 10 and m = 3, offsets 0 to 7 are tried.
  const char* const end = text + (n - m) + 1;
  const char* next_lower = NextByte(text, end, lower);
  // A first byte without case needs one search only, so the second is set as finished.
  const char* next_upper = upper == lower ? end : NextByte(text, end, upper);
  while (next_lower != end || next_upper != end) {
    const char* at = next_lower < next_upper ? next_lower : next_upper;
    if (EqualNoCase(at + 1, value + 1, m - 1)) return at;
    if (at == next_lower) next_lower = NextByte(at + 1, end, lower);
    else next_upper = NextByte(at + 1, end, upper);
  }
  return nullptr;
}

const char* FindNoCase(const char* text, const char* word) {
  if (!text || !*text || !word || !*word) return nullptr;
  return FindNoCaseIn(text, std::strlen(text), word, std::strlen(word));
}

const char* FindWholeWord(const char* text, const char* word) {
  if (!word) return nullptr;
  const size_t word_length = std::strlen(word);
  // Moving on by one byte also finds overlapping places. For "cat" in "concat cat", offset 3 is
  // refused because of the "n" before it and offset 7 is returned.
  for (const char* at = FindNoCase(text, word); at; at = FindNoCase(at + 1, word)) {
    if (at == text) return at;
    const char before = at[-1];
    const char after = at[word_length];
    if (IsAsciiAlnum(before) || before == '_') continue;
    if (after == '\0' || !IsAsciiAlnum(after)) return at;
  }
  return nullptr;
}
