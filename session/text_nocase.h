// Comparisons of ASCII keywords without regard to case. Bytes outside
// A-Z/a-z compare as they are, so multibyte text is never folded.
#pragma once
#include <cstddef>

inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// True when [p, end) begins with word.
inline bool StartsWithNoCase(const char* p, const char* end, const char* word) {
  for (; *word; ++p, ++word) {
    if (p == end || AsciiLower(*p) != AsciiLower(*word)) return false;
  }
  return true;
}

// Like strcmp on the lower-cased texts: <0, 0 or >0.
inline int CompareNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const unsigned char ca = static_cast<unsigned char>(AsciiLower(*a));
    const unsigned char cb = static_cast<unsigned char>(AsciiLower(*b));
    if (ca != cb || ca == 0) return static_cast<int>(ca) - static_cast<int>(cb);
  }
}
