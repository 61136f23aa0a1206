// The parser's string routines.
#include "html/parser/strings.h"

#include <cstring>

#include "html/parser/char_classes.h"
#include "html/parser/memory.h"

namespace {

const char* OrEmpty(const char* text) { return text ? text : ""; }

// Expects two bytes that differ; equal ones would give -1.
int SignAt(unsigned char a, unsigned char b) { return b < a ? 1 : -1; }

// Compares at most `limit` characters (negative: no limit).
int Compare(const char* a, const char* b, int64_t limit, bool fold_case) {
  // Null compares as empty, and bytes above 127 sort after ASCII because they are read unsigned.
  const auto* x = reinterpret_cast<const unsigned char*>(OrEmpty(a));
  const auto* y = reinterpret_cast<const unsigned char*>(OrEmpty(b));
  for (int64_t i = 0; limit < 0 || i < limit; ++i) {
    const int cx = fold_case ? LowerAsciiLetter(x[i]) : x[i];
    const int cy = fold_case ? LowerAsciiLetter(y[i]) : y[i];
    // The sign comes from the bytes as they stand, even when case is folded: "a" against "B" gives
    // 1, since 97 is above 66.
    if (cx != cy) return SignAt(x[i], y[i]);
    // Both texts end here, so nothing past the terminators is read.
    if (cx == 0) break;
  }
  return 0;
}

}  // namespace

char* HtmlStrDup(const char* text) {
  if (!text) return nullptr;
  const uint32_t length = HtmlStrLen(text);
  auto* copy = static_cast<char*>(HtmlAlloc(length + 1));
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

char* HtmlStrNDup(const char* text, int32_t n) {
  if (!text || n < 0) return nullptr;
  // The search stops at n bytes, so the text needs no terminator within them: "abcdef" with 3
  // gives "abc" in a block of 4.
  const void* zero = std::memchr(text, 0, size_t(n));
  const auto length = uint32_t(zero ? static_cast<const char*>(zero) - text : n);
  auto* copy = static_cast<char*>(HtmlAlloc(length + 1));
  if (!copy) return nullptr;
  std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

void HtmlStrCpy(char* destination, const char* text) {
  if (!destination || !text) return;
  // memmove lets the two overlap; the destination needs room for the terminator too.
  std::memmove(destination, text, HtmlStrLen(text) + 1);
}

void HtmlStrNCpy(char* destination, const char* text, int32_t n) {
  if (!destination || !text) return;
  if (n < 0) {
    HtmlStrCpy(destination, text);
    return;
  }
  // A shorter text ends the copy at its terminator; zeros fill the n bytes.
  const size_t length = strnlen(text, size_t(n));
  // Exactly n bytes are written: "ab" with 5 gives two letters and three zeros, while a text of n
  // or more characters leaves no terminator.
  std::memmove(destination, text, length);
  std::memset(destination + length, 0, size_t(n) - length);
}

void HtmlStrCat(char* destination, const char* text) {
  if (!destination || !text) return;
  HtmlStrCpy(destination + HtmlStrLen(destination), text);
}

uint32_t HtmlStrLen(const char* text) { return text ? uint32_t(std::strlen(text)) : 0; }

int HtmlStrCmp(const char* a, const char* b) { return Compare(a, b, -1, false); }

int CompareNoCase(const char* a, const char* b) { return Compare(a, b, -1, true); }

int HtmlStrNCaseCmp(const char* a, const char* b, int32_t n) {
  // Zero and negative limits end here, because Compare takes a negative one as no limit.
  return n <= 0 ? 0 : Compare(a, b, n, true);
}

int HtmlStrNCmp(const char* a, const char* b, int32_t n) {
  return n <= 0 ? 0 : Compare(a, b, n, false);
}

// An empty or null word is found in every text, a null one included.
int HtmlStrCaseContains(const char* text, const char* word) {
  const uint32_t text_length = HtmlStrLen(text);
  const uint32_t word_length = HtmlStrLen(word);
  if (word_length > text_length) return 0;
  for (uint32_t at = 0; at + word_length <= text_length; ++at) {
    if (HtmlStrNCaseCmp(text + at, word, int32_t(word_length)) == 0) return 1;
  }
  return 0;
}
