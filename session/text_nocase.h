// Character tests, and comparisons and searches of text without regard to
// case: the library's one set of them. Only ASCII letters fold; every other
// byte compares as it is, so multibyte text is never folded.
#pragma once
#include <cstddef>

inline constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
inline constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
inline constexpr bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline constexpr bool IsAsciiAlnum(char c) { return IsAsciiLetter(c) || IsAsciiDigit(c); }
inline constexpr bool IsAsciiHexDigit(char c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// 0..15 for a hexadecimal digit, -1 for any other byte.
inline constexpr int AsciiHexValue(char c) {
  if (IsAsciiDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The `length` bytes at a and at b are equal.
bool EqualNoCase(const char* a, const char* b, size_t length);
// The texts of n and m bytes are equal.
bool EqualsNoCase(const char* a, size_t n, const char* b, size_t m);
// Like strcmp on the lower-cased texts: <0, 0 or >0.
int CompareAsciiNoCase(const char* a, const char* b);
// Like CompareAsciiNoCase on at most the first `length` bytes of each text
// (either text may end sooner at its terminator).
int CompareAsciiNoCaseUpTo(const char* a, const char* b, size_t length);

// [p, end) begins with word; a null end: p is zero-terminated.
bool StartsWithNoCase(const char* p, const char* end, const char* word);
// The zero-terminated text begins with word (false when either is null).
bool StartsNoCase(const char* text, const char* word);
// The `length` bytes at text end with `ending` (false for a null ending).
bool EndsWithNoCase(const char* text, size_t length, const char* ending);

// The first occurrence of word in text, or null (also for a null or empty
// text or word).
const char* FindNoCase(const char* text, const char* word);
// The first occurrence of the m bytes at value in the n bytes at text, or null.
const char* FindNoCaseIn(const char* text, size_t n, const char* value, size_t m);
// The first occurrence of word that is not preceded by a letter, a digit
// or "_" and not followed by a letter or a digit.
const char* FindWholeWord(const char* text, const char* word);
