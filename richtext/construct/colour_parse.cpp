// Reading colour specifications: words, names, hex texts and RGB() lists.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "richtext/construct/colour_spec.h"
#include "session/session.h"

namespace {

struct ColorWord {
  const char* words[3];
  uint16_t index;
  int preference;  // -1 any, 0 Web only, 1 Notes only
};

// Tried in this order; the first entry that finds one of its words wins.
constexpr ColorWord kColorWords[] = {
    {{"BLACK"}, 0, -1},
    {{"WHITE"}, 1, -1},
    {{"DARKBLUE", "NAVY"}, 10, -1},
    {{"DARKCYAN", "TEAL"}, 13, -1},
    {{"DARKGREEN", "DARK GREEN"}, 9, -1},
    {{"GREEN"}, 9, 0},
    {{"DARKMAGENTA", "PURPLE"}, 11, -1},
    {{"DARKRED", "MAROON"}, 8, -1},
    {{"DARKYELLOW", "OLIVE"}, 12, -1},
    {{"RED"}, 2, -1},
    {{"GREEN", "LIME"}, 3, 1},
    {{"LIME"}, 3, 0},
    {{"BLUE"}, 4, -1},
    {{"MAGENTA", "FUCHSIA"}, 5, -1},
    {{"CYAN", "AQUA"}, 7, -1},
    {{"YELLOW"}, 6, -1},
    {{"LIGHTGRAY", "LIGHTGREY", "SILVER"}, 15, -1},
    {{"GRAY", "GREY"}, 14, -1},
};

bool IsAllHex(const char* text, size_t length) {
  if (std::strlen(text) != length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (!IsAsciiHexDigit(text[i])) return false;
  }
  return true;
}

// Base-16 conversion of at most `count` characters, stopping at the first
// that is not a hex digit (so "zz" reads 0).
uint32_t HexPrefix(const char* text, int count) {
  uint32_t value = 0;
  for (int i = 0; i < count && IsAsciiHexDigit(text[i]); ++i) value = value * 16 + uint32_t(AsciiHexValue(text[i]));
  return value;
}

// The leading decimal integer, as the standard conversion reads it (leading
// blanks, a sign), kept within the range of an int.
int DecimalPrefix(const char* text) {
  long value = std::strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// The palette index of the first word-table entry found in the text, or -1.
int WordTestIndex(const char* text, uint32_t client_preference) {
  const int preference = client_preference ? 1 : 0;
  for (const ColorWord& entry : kColorWords) {
    if (entry.preference >= 0 && entry.preference != preference) continue;
    for (const char* word : entry.words) {
      if (word && FindWordNoCase(text, word)) return entry.index;
    }
  }
  return -1;
}

const char* SkipBlanks(const char* p) {
  while (*p == ' ') ++p;
  return p;
}

// Reads up to `wanted` comma-separated decimal components after the prefix
// of an RGB() or RGBA() text. The scan after each component moves to the next
// ',' but ends at a blank or the end of the text. Returns how many were read.
int ReadComponents(const char* p, int* components, int wanted, const char** rest) {
  p = SkipBlanks(p);
  if (*p == '(') ++p;
  int read = 0;
  while (read < wanted) {
    components[read++] = DecimalPrefix(p);
    *rest = p;
    while (*p && *p != ',' && *p != ' ') ++p;
    if (*p != ',') return read;
    p = SkipBlanks(p + 1);
  }
  *rest = p;
  return read;
}

struct Components {
  int value[3] = {0, 0, 0};
  int read = 0;
  bool clear = false;  // an RGBA alpha below 10 percent
};

Components ReadRGBList(const char* text) {
  Components c;
  const bool rgba = StartsWithNoCase(text, nullptr, "RGBA");
  const char* after = text + (rgba ? 4 : 3);
  int values[4] = {0, 0, 0, 0};
  const char* rest = after;
  c.read = ReadComponents(after, values, rgba ? 4 : 3, &rest);
  if (rgba && c.read == 4) {
    // The alpha is a percentage or a fraction; a fraction is compared as a
    // double, as any number of digits may stand there.
    c.clear = std::strchr(rest, '%') ? DecimalPrefix(rest) < 10 : std::strtod(rest, nullptr) * 100 < 10;
    c.read = 3;
  }
  for (int i = 0; i < 3; ++i) c.value[i] = values[i];
  return c;
}

Components ReadHexPairs(const char* digits) {
  Components c;
  for (int i = 0; i < 3; ++i) c.value[i] = static_cast<int>(HexPrefix(digits + 2 * i, 2));
  c.read = 3;
  return c;
}

Components ReadHexSingles(const char* digits) {
  Components c;
  for (int i = 0; i < 3; ++i) {
    const char pair[2] = {digits[i], digits[i]};
    c.value[i] = static_cast<int>(HexPrefix(pair, 2));
  }
  c.read = 3;
  return c;
}

uint32_t ClampToByte(int component) {
  if (component < 0) return 0;
  return component > 255 ? 255u : static_cast<uint32_t>(component);
}

// Components outside 0-255 are held to that range, so that one never spills
// into the next byte or the top byte, which stays 0.
uint32_t PackComponents(const Components& c) {
  return PackRGB(ClampToByte(c.value[0]), ClampToByte(c.value[1]), ClampToByte(c.value[2]));
}

bool AllSystemGray(const Components& c) {
  for (int i = 0; i < c.read; ++i) {
    if (c.value[i] != 240) return false;
  }
  return true;
}

// Index and RGB of a palette index chosen by a word, COLOR or WINDOWTEXT.
uint16_t SetFromIndex(uint16_t chosen, uint16_t* index, uint32_t* rgb) {
  *index = chosen;
  if (chosen < kPaletteSize) *rgb = PaletteColor(chosen);
  return 0;
}

uint16_t SetFromRGB(uint32_t value, uint16_t* index, uint32_t* rgb) {
  *rgb = value;
  *index = PaletteIndexOfColor(value);
  return 0;
}

// "#abc" becomes "#aabbcc", "abc" becomes "aabbcc".
void DoubleDigits(const char* digits, char* out) {
  for (int i = 0; i < 3; ++i) out[2 * i] = out[2 * i + 1] = digits[i];
  out[6] = '\0';
}

uint16_t ParseSpacedColor(const char* text, uint32_t client_preference, uint16_t* index, uint32_t* rgb,
                          uint16_t* flags) {
  if (text[0] == '#' && std::strlen(text) >= 7) {
    return SetFromRGB(ParseRGBValue(text, client_preference, flags), index, rgb);
  }
  const int word = WordTestIndex(text, client_preference);
  if (word >= 0) return SetFromIndex(static_cast<uint16_t>(word), index, rgb);
  if (const char* at = FindWordNoCase(text, "COLOR")) {
    const char* digits = SkipBlanks(at + 5);
    uint16_t number = 0;
    for (; IsAsciiDigit(*digits); ++digits) {
      number = static_cast<uint16_t>(number * 10 + (*digits - '0'));
    }
    return SetFromIndex(number, index, rgb);
  }
  const char* at = FindWordNoCase(text, "RGB");
  if (!at) at = FindWordNoCase(text, "RGBA");
  if (at) return SetFromRGB(ParseRGBValue(at, client_preference, flags), index, rgb);
  return kBadColorSpec;
}

uint16_t ParseColorWord(const char* text, uint32_t client_preference, uint16_t window_text, uint16_t* index,
                        uint32_t* rgb, uint16_t* flags) {
  char doubled[7];
  if (IsAllHex(text, 3)) {
    DoubleDigits(text, doubled);
    text = doubled;
  }
  if (IsAllHex(text, 6)) return SetFromRGB(ParseRGBValue(text, client_preference, flags), index, rgb);
  const int word = WordTestIndex(text, client_preference);
  if (word >= 0) return SetFromIndex(static_cast<uint16_t>(word), index, rgb);
  if (FindWordNoCase(text, "WINDOWTEXT")) return SetFromIndex(window_text, index, rgb);
  if (const char* hex = FindNamedColor(text)) {
    *index = 0;
    *rgb = ParseRGBValue(hex, client_preference, flags);
    return 0;
  }
  return kBadColorSpec;
}

}  // namespace

uint16_t ParseColor(const char* text, uint32_t client_preference, uint16_t* index, uint32_t* rgb,
                    uint16_t* flags) {
  const uint16_t window_text = *index;
  *index = 0;
  *rgb = 0;
  if (!text || !*text) return 0;
  char expanded[8];
  if (std::strlen(text) == 4 && text[0] == '#') {
    expanded[0] = '#';
    DoubleDigits(text + 1, expanded + 1);
    text = expanded;
  } else if (CompareAsciiNoCase(text, "transparent") == 0) {
    if (flags) *flags = kColorTransparent;
    return 0;
  }
  if (std::strchr(text, ' ') || StartsWithNoCase(text, nullptr, "RGB") || text[0] == '#') {
    return ParseSpacedColor(text, client_preference, index, rgb, flags);
  }
  return ParseColorWord(text, client_preference, window_text, index, rgb, flags);
}

uint32_t ParseRGBValue(const char* text, uint32_t client_preference, uint16_t* flags) {
  if (flags) *flags = kColorRGB;
  if (!text) return 0;
  const size_t length = std::strlen(text);
  Components c;
  if (StartsWithNoCase(text, nullptr, "RGB")) {
    c = ReadRGBList(text);
    if (c.clear && flags) {
      *flags = kColorFlagsClearAlpha;
      return 0;
    }
  } else if (text[0] == '#' && length >= 7) {
    c = ReadHexPairs(text + 1);
  } else if (text[0] == '#' && length == 4) {
    c = ReadHexSingles(text + 1);
  } else if (IsAllHex(text, 6)) {
    c = ReadHexPairs(text);
  } else {
    uint16_t scratch_index = 0;
    uint32_t rgb = 0;
    ParseColor(text, client_preference, &scratch_index, &rgb, flags);
    return rgb;
  }
  if (flags && *flags == kColorRGB && AllSystemGray(c)) *flags = kColorFlagsSystem;
  return PackComponents(c);
}
