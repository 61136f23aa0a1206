// The class map of the ASCII codes.
#include "html/parser/char_classes.h"

#include <mutex>

#include <array>

#include "html/parser/options.h"

namespace {

struct ClassMark {
  const char* characters;
  uint8_t bits;
};

constexpr ClassMark kMarks[] = {
    {"\r\n\f", kCharWhite | kCharLineEnd},
    {" \t", kCharWhite},
    {"-.:_", kCharNameChar},
    {"0123456789", kCharDigit | kCharNameChar},
    {"abcdefghijklmnopqrstuvwxyz", kCharLetter | kCharNameChar | kCharLower},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", kCharLetter | kCharNameChar | kCharUpper},
};

constexpr void Mark(std::array<uint8_t, 128>& map, const char* characters, uint8_t bits) {
  for (const char* c = characters; *c; ++c) map[uint8_t(*c) & 0x7F] |= bits;
}

constexpr std::array<uint8_t, 128> BuildClasses() {
  std::array<uint8_t, 128> map{};
  for (const ClassMark& mark : kMarks) Mark(map, mark.characters, mark.bits);
  return map;
}

}  // namespace

// Built at compile time from the same marks, so that the classes hold even
// for callers that run before the parser's start-up.
constinit std::array<uint8_t, 128> g_char_classes = BuildClasses();

void InitCharClasses() {
  // Every parse on every thread starts up; the marks go on once.
  static std::once_flag marked;
  std::call_once(marked, [] {
    for (const ClassMark& mark : kMarks) MarkCharClass(mark.characters, mark.bits);
  });
}

void MarkCharClass(const char* characters, uint8_t bits) {
  if (characters) Mark(g_char_classes, characters, bits);
}

bool IsWellFormedAttrName(const char* name) {
  if (!name || !IsLetterChar(static_cast<unsigned char>(*name))) return false;
  for (const char* c = name + 1; *c; ++c) {
    if (!IsNameChar(static_cast<unsigned char>(*c))) return false;
  }
  return true;
}

int UpperAsciiLetter(int c) { return CharClassOf(c) & kCharLower ? c - ('a' - 'A') : c; }

int ConvertLetterCase(int c, bool upper) {
  if (g_parser_options.input_xml) return c;
  return upper ? UpperAsciiLetter(c) : LowerAsciiLetter(c);
}

uint32_t CarriableCodePoint(uint32_t c) {
  if ((c < 32 && c != '\t' && c != '\n') || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF ||
      c > 0x10FFFF)
    return 0xFFFD;
  return c;
}
