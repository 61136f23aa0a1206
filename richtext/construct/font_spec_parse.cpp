// Reading font specifications.
#include <cstring>

#include "richtext/construct/colour_spec.h"
#include "richtext/construct/font_spec.h"
#include "session/session.h"

namespace {

// Reads a font specification text into values (FontSpec) and flags saying which were given
// (FontSpecGiven). ParseOne works on a cut copy of the text and passes over it several times:
// generic family, table face, numbers, colour, then attribute and effect words. The passes share
// the two structures and their order counts, as a later one may overwrite an earlier result or
// depend on its flags. Words and numbers may stand anywhere in the text, and what is not
// recognised is passed over without an error.
enum class WordTest { kWhole, kStart };
enum class WordKind { kAttribute, kSuperSub, kEffect, kSystemColor };

struct FontWord {
  const char* word;
  WordTest test;
  WordKind kind;
  // 16 bits wide for the highlight flags; ApplyWord narrows it to a byte for attributes.
  uint16_t bits;
};

constexpr FontWord kFontWords[] = {
    {"BOLD", WordTest::kWhole, WordKind::kAttribute, kFontBold},
    {"ITALIC", WordTest::kStart, WordKind::kAttribute, kFontItalic},
    {"UNDERLINE", WordTest::kStart, WordKind::kAttribute, kFontUnderline},
    {"STRIKE", WordTest::kStart, WordKind::kAttribute, kFontStrike},
    {"SUPERSCRIPT", WordTest::kWhole, WordKind::kSuperSub, kFontSuperscript},
    {"SUBSCRIPT", WordTest::kWhole, WordKind::kSuperSub, kFontSubscript},
    {"EMBOSS", WordTest::kStart, WordKind::kAttribute, kFontEmboss},
    {"EXTRUDE", WordTest::kStart, WordKind::kAttribute, kFontExtrude},
    {"SHADOW", WordTest::kStart, WordKind::kAttribute, kFontEffect},
    {"HIGHLIGHTYELLOW", WordTest::kStart, WordKind::kEffect, kEffectHighlightYellow},
    {"HIGHLIGHTPINK", WordTest::kStart, WordKind::kEffect, kEffectHighlightPink},
    {"HIGHLIGHTBLUE", WordTest::kStart, WordKind::kEffect, kEffectHighlightBlue},
    {"SYSTEMCOLOR", WordTest::kStart, WordKind::kSystemColor, kEffectSystemColor},
};


// Changes ASCII letters only and keeps the length. Text and face names both go through it, which
// makes the later strstr comparison ignore ASCII case.
void ToUpperAscii(char* text) {
  for (; *text; ++text) {
    if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
  }
}

struct Number {
  uint32_t value;  // stays at 1000 once beyond 999
  uint8_t low;     // the low 8 bits of the exact value
};

// Reads the digits at *p, advancing past them.
Number ReadDigits(const char** p) {
  Number n{0, 0};
  for (; IsAsciiDigit(**p); ++*p) {
    const uint32_t digit = static_cast<uint32_t>(**p - '0');
    // The cap keeps a long row of digits from overflowing and wrapping round into the valid point
    // sizes.
    n.value = n.value > 999 ? 1000 : n.value * 10 + digit;
    // Wraps at 256, so "300" gives 44; a COLOR index is taken from here.
    n.low = static_cast<uint8_t>(n.low * 10 + digit);
  }
  return n;
}

bool Preceded(const char* text, const char* at, const char* word) {
  const size_t length = std::strlen(word);
  // The length is checked first, so nothing before the start of the text is read.
  return static_cast<size_t>(at - text) >= length && std::memcmp(at - length, word, length) == 0;
}

void ParseGenericFamily(const char* text, FontSpec* spec, FontSpecGiven* given) {
  // Must be tested before "serif", which it contains; otherwise "sans-serif" would get face 0.
  if (std::strstr(text, "sans-serif")) {
    spec->face = 1;
  } else if (std::strstr(text, "serif") || std::strstr(text, "cursive") ||
             std::strstr(text, "fantasy")) {
    spec->face = 0;
  } else if (std::strstr(text, "monospace")) {
    spec->face = 4;
  } else {
    return;
  }
  given->face = 1;
}

// The longest face name of the table found anywhere in the (upper-case)
// text; of equally long names the first in table order.
void ParseTableFace(const char* text, const FontFaceList* faces, FontSpec* spec,
                    FontSpecGiven* given) {
  if (!faces || !faces->entries) return;
  size_t longest = 0;
  for (uint16_t i = 0; i < faces->count; ++i) {
    const uint8_t* entry = faces->entries + static_cast<size_t>(i) * kFontFaceEntrySize;
    char name[33];
    std::memcpy(name, entry + 2, 32);
    // Ends the copy even when the name fills all 32 bytes.
    name[32] = '\0';
    ToUpperAscii(name);
    const size_t length = std::strlen(name);
    // Being strictly longer lets "Arial Narrow" win over "Arial", keeps the first of equal names,
    // and shuts out empty names, which strstr would find in any text.
    if (length > longest && std::strstr(text, name)) {
      longest = length;
      spec->face = entry[0];
      given->face = 1;
    }
  }
}

bool IsHexDigit(char c) { return IsAsciiDigit(c) || (c >= 'A' && c <= 'F'); }

// Scans the numbers of the text: point sizes, COLOR indexes, and the start of
// the colour text (after the last number, or at a '#' or an "RGB" list).
// After a '#' colour only point sizes are read, so that a text written from
// a font ID ("#ff0000 12pt Arial") reads back whole.
const char* ScanNumbers(const char* text, FontSpec* spec, FontSpecGiven* given) {
  const char* p = text;
  const char* hex_colour = nullptr;
  for (;;) {
    const char* rest = p;
    while (*p && !IsAsciiDigit(*p) && (*p != '#' || hex_colour)) ++p;
    // At the end of the text, rest points just past the last number: "BOLD 12PT ARIAL RED" hands
    // "PT ARIAL RED" to the colour parser.
    if (!*p) return hex_colour ? hex_colour : rest;
    if (!hex_colour && Preceded(text, p, "RGB")) return p - 3;
    if (*p == '#') {
      // The hex digits are skipped here so that they are not taken for point sizes.
      hex_colour = p++;
      while (IsHexDigit(*p)) ++p;
      continue;
    }
    // A number after a comma belongs to a list: in "10,20" the 10 is a point size and the 20 is
    // read past but not used.
    const bool in_list = p > text && p[-1] == ',';
    const bool colour = !hex_colour && Preceded(text, p, "COLOR");
    const Number number = ReadDigits(&p);
    if (in_list) continue;
    if (colour) {
      spec->colour = number.low;
      given->colour = 1;
    } else if (number.value >= 1 && number.value <= 200) {
      // Numbers outside 1 to 200 are ignored, and of several sizes the last one stays.
      spec->point_size = static_cast<uint8_t>(number.value);
      given->point_size = 1;
    }
  }
}

void ParseColorText(const char* colour_text, uint32_t client_preference, FontSpec* spec, FontSpecGiven* given) {
  // A COLOR index found by ScanNumbers takes precedence over colour words.
  if (given->colour || !*colour_text) return;
  uint16_t index = 0;  // WINDOWTEXT stands for black here
  uint32_t rgb = 0;
  // Text that is no colour leaves the colour not given; the rest of the specification still
  // counts.
  if (ParseColor(colour_text, client_preference, &index, &rgb, nullptr)) return;
  spec->colour = static_cast<uint8_t>(index);
  spec->rgb = rgb;
  given->colour = 1;
}

void ApplyWord(const FontWord& w, char modifier, FontSpec* spec, FontSpecGiven* given) {
  const uint8_t bits = static_cast<uint8_t>(w.bits);
  const bool effect = w.kind == WordKind::kEffect || w.kind == WordKind::kSystemColor;
  if (modifier == '-') {
    if (effect) {
      spec->effects_clear |= w.bits;
      spec->effects &= static_cast<uint16_t>(
          ~(w.kind == WordKind::kSystemColor ? uint16_t{0x0008} : w.bits));
      given->effects_clear = 1;
    } else {
      spec->attributes_clear |= bits;
      given->attributes_clear = 1;
    }
  } else if (effect) {
    // The bits go into both fields with or without a '+', and the given flag set below tells the
    // two cases apart. RecordNeeded and ApplyRecordColour read both fields without looking at the
    // flags.
    spec->effects_add |= w.bits;
    spec->effects |= w.bits;
    (modifier == '+' ? given->effects_add : given->effects) = 1;
  } else if (modifier == '+') {
    spec->attributes_add |= bits;
    given->attributes_add = 1;
    // With 0x80 left on, the added 0x10 or 0x20 would mean emboss or extrude, so the shadow bit is
    // cleared along with the add.
    if (w.kind == WordKind::kSuperSub) {
      spec->attributes_clear |= kFontEffect;
      given->attributes_clear = 1;
    }
  } else {
    spec->attributes |= bits;
    given->attributes = 1;
  }
}

void ParseWords(const char* text, FontSpec* spec, FontSpecGiven* given) {
  for (const FontWord& w : kFontWords) {
    const char* at = w.test == WordTest::kWhole ? FindWordNoCase(text, w.word)
                                                : FindWordStartNoCase(text, w.word);
    // The modifier is the character directly before the word; a blank there means plain setting. A
    // word at the very start has none, and the test avoids reading before the text.
    if (at) ApplyWord(w, at > text ? at[-1] : '\0', spec, given);
  }
  // Runs after the table words, so "Bold Plain" ends with attributes 0. Bits in attributes_add
  // survive: "Plain +Bold" gives bold alone.
  if (FindWordNoCase(text, "PLAIN")) {
    spec->attributes = 0;
    given->attributes = 1;
    spec->effects &= static_cast<uint16_t>(~kEffectHighlights);
    given->effects = 1;
    // Needed because ApplyRecordEffects only ORs effects in, so a zero there would not remove a
    // highlight.
    spec->effects_clear |= kEffectHighlights;
    given->effects_clear = 1;
  }
}

void ParseOne(const char* text, const FontFaceList* faces, FontSpec* spec, FontSpecGiven* given) {
  char copy[kFontSpecTextMax + 1];
  std::strncpy(copy, text, kFontSpecTextMax);
  // strncpy writes no terminator when the text has 99 characters or more.
  copy[kFontSpecTextMax] = '\0';
  // Looks for lower-case family names, so it must run before the copy is made upper-case. A table
  // face found afterwards replaces its result: "Arial, sans-serif" gets Arial's ID if the table
  // has it.
  ParseGenericFamily(copy, spec, given);
  ToUpperAscii(copy);
  ParseTableFace(copy, faces, spec, given);
  const uint32_t client_preference = faces ? faces->client_preference : 1;
  // ScanNumbers runs first, as the argument, so given->colour is already settled when
  // ParseColorText tests it.
  ParseColorText(ScanNumbers(copy, spec, given), client_preference, spec, given);
  ParseWords(copy, spec, given);
}

}  // namespace

uint16_t ParseFontSpec(const char* spec, const char* match, const FontFaceList* faces,
                       FontSpec specs[2], FontSpecGiven given[2]) {
  std::memset(specs, 0, 2 * sizeof(FontSpec));
  std::memset(given, 0, 2 * sizeof(FontSpecGiven));
  if (!spec) return kBadColorSpec;
  // An empty text succeeds with nothing given, so applying it leaves the font ID unchanged.
  if (*spec) ParseOne(spec, faces, &specs[0], &given[0]);
  if (match && *match) ParseOne(match, faces, &specs[1], &given[1]);
  return 0;
}
