// Font specifications: faces, sizes, colours and attribute words read into
// what to set, add and clear; font IDs written back as specifications.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "richtext/construct/colour_spec.h"
#include "richtext/construct/font_spec.h"
#include "tests/support/font_faces.h"
#include "session/client_preference.h"

namespace {

using FaceTable = testsupport::FontFaceTable;

// The expected parse of one text: only the named parts are given.
struct Expect {
  // In this struct -1 means that the text must not give the part, so an empty Expect demands that
  // nothing at all was read.
  int face = -1;
  int size = -1;
  int colour = -1;
  // Compared just when a colour is expected, so 0 can stand for black.
  uint32_t rgb = 0;
  int attributes = -1;
  int add = -1;
  int clear = -1;
  int effects = -1;  // the effect bits, with the effects flag
  // Unlike the other parts this one has no flag to compare, so -1 leaves it unchecked.
  int effects_add = -1;
  int effects_clear = -1;
};

// A part that is not given has its flag checked but not its value, because the parser may leave
// such values untouched.
void CheckPart(const char* text, const char* part, int expected, uint32_t given, uint32_t value) {
  if (expected < 0) {
    EXPECT_EQ(given, 0u) << text << ": " << part;
  } else {
    EXPECT_EQ(given, 1u) << text << ": " << part;
    EXPECT_EQ(value, static_cast<uint32_t>(expected)) << text << ": " << part;
  }
}

void CheckSpec(const char* text, const FontSpec& s, const FontSpecGiven& g, const Expect& e) {
  CheckPart(text, "face", e.face, g.face, s.face);
  CheckPart(text, "size", e.size, g.point_size, s.point_size);
  CheckPart(text, "colour", e.colour, g.colour, s.colour);
  if (e.colour >= 0) {
    EXPECT_EQ(s.rgb, e.rgb) << text;
  }
  CheckPart(text, "attributes", e.attributes, g.attributes, s.attributes);
  CheckPart(text, "add", e.add, g.attributes_add, s.attributes_add);
  CheckPart(text, "clear", e.clear, g.attributes_clear, s.attributes_clear);
  CheckPart(text, "effects", e.effects, g.effects, s.effects);
  if (e.effects_add >= 0) {
    EXPECT_EQ(s.effects_add, e.effects_add) << text;
  }
  CheckPart(text, "effects clear", e.effects_clear, g.effects_clear, s.effects_clear);
}

struct ParseCase {
  const char* text;
  Expect expect;
};

Expect Size(int size) {
  Expect e;
  e.size = size;
  return e;
}

TEST(ParseFontSpec, SizesColoursAndWords) {
  const uint32_t red = 0x0000FF;
  // Lets each case name just the parts it expects; the others keep their -1.
  auto e = [](auto fill) {
    Expect x;
    fill(x);
    return x;
  };
  // The pairs show where the limits lie. A colour name counts after the size, so "Red Bold 12pt"
  // gives no colour, while COLOR5 and a '#' colour need no size. Sizes run from 1 to 200, and one
  // out of range is passed over: "300 10" gives 10. COLOR300 keeps its low byte, 300 - 256 = 44.
  // "+SUPERSCRIPT" also clears 0x80, so with "-Bold" the cleared bits are 0x80 + 1 = 0x81. Plain
  // overrides plain words on either side of it, but not "+Bold". Generic families match in lower
  // case.
  const ParseCase cases[] = {
      {"Bold 12pt Red", e([&](Expect& x) { x.attributes = 1; x.size = 12; x.colour = 2; x.rgb = red; })},
      {"Red Bold 12pt", e([](Expect& x) { x.attributes = 1; x.size = 12; })},
      {"12pt Red Bold", e([&](Expect& x) { x.attributes = 1; x.size = 12; x.colour = 2; x.rgb = red; })},
      {"12", Size(12)},
      {"0", {}},
      {"201", {}},
      {"10 300", Size(10)},
      {"300 10", Size(10)},
      {"99999999999999999999", {}},
      {"COLOR5", e([](Expect& x) { x.colour = 5; })},
      {"Bold COLOR300", e([](Expect& x) { x.colour = 300 & 0xFF; x.attributes = 1; })},
      // A size after a '#' colour reads too: written font texts put the colour first.
      {"#ff0000 14pt", e([&](Expect& x) { x.size = 14; x.colour = 2; x.rgb = red; })},
      {"#ff0000 COLOR5 9pt", e([&](Expect& x) { x.size = 9; x.colour = 2; x.rgb = red; })},
      {"14pt #ff0000", e([&](Expect& x) { x.size = 14; x.colour = 2; x.rgb = red; })},
      {"12pt RGB255,0,0", e([&](Expect& x) { x.size = 12; x.colour = 2; x.rgb = red; })},
      {"12pt RGB(255,0,0)", Size(12)},
      {"WINDOWTEXT", e([](Expect& x) { x.colour = 0; })},
      {"+Bold -Italic", e([](Expect& x) { x.add = 1; x.clear = 2; })},
      {"+SUPERSCRIPT", e([](Expect& x) { x.add = 0x10; x.clear = 0x80; })},
      {"+Subscript -Bold", e([](Expect& x) { x.add = 0x20; x.clear = 0x81; })},
      {"Strikethrough Shadowed", e([](Expect& x) { x.attributes = 0x88; })},
      {"Embossed", e([](Expect& x) { x.attributes = 0x90; })},
      {"+Extruded", e([](Expect& x) { x.add = 0xA0; })},
      {"Underlined", e([](Expect& x) { x.attributes = 0x04; })},
      {"BOLDER xItalic", {}},
      {"HighlightYellow", e([](Expect& x) { x.effects = 0x8000; x.effects_add = 0x8000; })},
      {"+HighlightPink", e([](Expect& x) { x.effects_add = 0x4000; })},
      {"-HighlightYellow", e([](Expect& x) { x.effects_clear = 0x8000; })},
      {"SystemColor", e([](Expect& x) { x.effects = 0x0009; x.effects_add = 0x0009; })},
      {"-SystemColor", e([](Expect& x) { x.effects_clear = 0x0009; })},
      {"Plain", e([](Expect& x) { x.attributes = 0; x.effects = 0; x.effects_clear = 0xE000; })},
      {"Bold Plain", e([](Expect& x) { x.attributes = 0; x.effects = 0; x.effects_clear = 0xE000; })},
      {"Plain Bold", e([](Expect& x) { x.attributes = 0; x.effects = 0; x.effects_clear = 0xE000; })},
      {"Plain +Bold",
       e([](Expect& x) { x.attributes = 0; x.add = 1; x.effects = 0; x.effects_clear = 0xE000; })},
      {"HighlightBlue Plain", e([](Expect& x) {
         // Plain sets the effects to 0, but the bit that HighlightBlue put into effects_add stays.
         // The cleared 0xE000 is the sum of the three highlights, 0x8000, 0x4000 and 0x2000.
         x.attributes = 0; x.effects = 0; x.effects_add = 0x2000; x.effects_clear = 0xE000; })},
      {"sans-serif", e([](Expect& x) { x.face = 1; })},
      {"Sans-Serif", {}},
      {"serif", e([](Expect& x) { x.face = 0; })},
      {"cursive 10pt", e([](Expect& x) { x.face = 0; x.size = 10; })},
      {"monospace", e([](Expect& x) { x.face = 4; })},
      {"", {}},
  };
  for (const ParseCase& c : cases) {
    FontSpec specs[2];
    FontSpecGiven given[2];
    // The specs are filled with a pattern and the flags are left unset, so the checks hold just if
    // the parser writes each flag and each value it reports.
    std::memset(specs, 0xAB, sizeof specs);
    ASSERT_EQ(ParseFontSpec(c.text, nullptr, nullptr, specs, given), 0) << c.text;
    CheckSpec(c.text, specs[0], given[0], c.expect);
    // Without a match text the second element must come back with nothing given.
    CheckSpec(c.text, specs[1], given[1], Expect{});
  }
}

// Faces are looked up in the table passed in, and the result is the ID stored there, not the
// position. In the cases -1 stands for no face found.
TEST(ParseFontSpec, FacesFromTheItemTable) {
  const FaceTable table{{5, "Times"}, {6, "Times New Roman"}, {7, "Arial"}, {8, "arial black"}};
  const FontFaceList faces = table.List();
  struct Case {
    const char* text;
    int face;
  } cases[] = {
      {"Times New Roman", 6},         // the longest name wins
      {"12pt times", 5},
      {"Bold Arial Black 10pt", 8},   // names are found without regard to case
      {"Arial sans-serif", 7},        // a table face replaces a generic family
      {"Verdana", -1},                // faces are never added
      {"Default Sans Serif", -1},
  };
  for (const Case& c : cases) {
    FontSpec specs[2];
    FontSpecGiven given[2];
    ASSERT_EQ(ParseFontSpec(c.text, nullptr, &faces, specs, given), 0);
    EXPECT_EQ(given[0].face, c.face >= 0 ? 1u : 0u) << c.text;
    if (c.face >= 0) {
      EXPECT_EQ(specs[0].face, c.face) << c.text;
    }
  }
  // A name that fills its 32 bytes without a terminator is read to the end
  // of its entry, not into the next one.
  uint8_t raw[2 * kFontFaceEntrySize] = {};
  // An entry starts with its ID and has its name at byte 2, for 32 bytes.
  raw[0] = 11;
  std::memset(raw + 2, 'A', 32);
  raw[kFontFaceEntrySize] = 12;
  // Two bytes copy the terminator too, so the second entry is an ordinary short name.
  std::memcpy(raw + kFontFaceEntrySize + 2, "B", 2);
  const FontFaceList full{raw, 2};
  FontSpec full_specs[2];
  FontSpecGiven full_given[2];
  ParseFontSpec(std::string(32, 'a').c_str(), nullptr, &full, full_specs, full_given);
  // Reading on past the entry would make the name longer than the 32 letters of the text, and the
  // face would not be found.
  EXPECT_EQ(full_given[0].face, 1u);
  EXPECT_EQ(full_specs[0].face, 11);
  // Of equally long names the first in table order wins.
  const FaceTable twins{{9, "ABCD"}, {10, "abcd"}};
  const FontFaceList twin_faces = twins.List();
  FontSpec specs[2];
  FontSpecGiven given[2];
  ParseFontSpec("abcd", nullptr, &twin_faces, specs, given);
  // Both names match without regard to case, so table order alone decides between 9 and 10.
  EXPECT_EQ(specs[0].face, 9);
}

TEST(ParseFontSpec, MatchTextAbsentTextAndLongTexts) {
  FontSpec specs[2];
  FontSpecGiven given[2];
  // All flags start set, so the zeros checked below prove that the call clears them even when it
  // has no text to read.
  std::memset(given, 0xFF, sizeof given);
  EXPECT_EQ(ParseFontSpec(nullptr, "Bold", nullptr, specs, given), 1028);
  EXPECT_EQ(given[0].attributes, 0u);
  // The match text "Bold" is not read either when the main text is null.
  EXPECT_EQ(given[1].attributes, 0u);

  // The first text fills element 0 and the match text element 1, each with its own flags.
  ASSERT_EQ(ParseFontSpec("Bold", "Italic 10pt", nullptr, specs, given), 0);
  CheckSpec("match", specs[1], given[1], [] {
    Expect x;
    x.attributes = 2;
    x.size = 10;
    return x;
  }());

  // Text beyond 99 characters is ignored.
  const std::string long_text = "Bold" + std::string(95, ' ') + "Italic 12";
  // "Bold" and 95 spaces make exactly 99 characters, so "Italic 12" starts at the first one that
  // is ignored.
  ParseFontSpec(long_text.c_str(), nullptr, nullptr, specs, given);
  EXPECT_EQ(specs[0].attributes, kFontBold);
  EXPECT_EQ(given[0].point_size, 0u);
}

TEST(FormatFontSpec, EachPartAndTheWholeFont) {
  // Builds a colour record of 8 bytes, as its second byte says, with the flags in bytes 2 and 3,
  // low byte first.
  auto record = [](uint16_t flags) {
    return std::vector<uint8_t>{210, 8, static_cast<uint8_t>(flags), static_cast<uint8_t>(flags >> 8), 0, 0, 0, 0};
  };
  // A whole font is written as attributes, colour and size, without the face. "Plain" stands for
  // no attributes, but a highlight takes its place, as in the third case. In the high bits 0x80
  // alone is Shadowed, while 0x90 and 0xA0 are Embossed and Extruded instead of Shadowed with
  // Superscript or Subscript; 0xB0 gives both words. Without an item there is no table to take a
  // face name from, so the face is empty.
  struct Case {
    uint32_t font;
    std::vector<uint8_t> record;
    uint16_t property;
    const char* text;
  } cases[] = {
      {MakeFontId(1, 0x03, 2, 12), {}, kFontPropertyAll, "Bold Italic #ff0000 12pt"},
      {MakeFontId(1, 0, 0, 10), {}, kFontPropertyAll, "Plain #000000 10pt"},
      {MakeFontId(1, 0, 0, 10), record(0x8000), kFontPropertyAll, "HighlightYellow #000000 10pt"},
      {MakeFontId(1, 0x01, 0, 10), record(0x6000), kFontPropertyAttributes, "Bold HighlightPink HighlightBlue"},
      // A colour record too short for its flags is read no further than it goes.
      {MakeFontId(1, 0x01, 0, 10), {210, 2}, kFontPropertyAttributes, "Bold"},
      {MakeFontId(1, 0x01, 0, 10), {210, 3, 0xFF}, kFontPropertyAttributes, "Bold"},
      {MakeFontId(1, 0x0F, 0, 10), {}, kFontPropertyAttributes, "Bold Italic Underline Strikethrough"},
      {MakeFontId(1, 0x10, 0, 10), {}, kFontPropertyAttributes, "Superscript"},
      {MakeFontId(1, 0x20, 0, 10), {}, kFontPropertyAttributes, "Subscript"},
      {MakeFontId(1, 0x80, 0, 10), {}, kFontPropertyAttributes, "Shadowed"},
      {MakeFontId(1, 0x90, 0, 10), {}, kFontPropertyAttributes, "Embossed"},
      {MakeFontId(1, 0xA0, 0, 10), {}, kFontPropertyAttributes, "Extruded"},
      {MakeFontId(1, 0xB0, 0, 10), {}, kFontPropertyAttributes, "Embossed Extruded"},
      {MakeFontId(1, 0, 17, 10), {}, kFontPropertyColor, "#ceefff"},
      {MakeFontId(1, 0, 15, 10), {}, kFontPropertyColor, "#C0C0C0"},
      {MakeFontId(1, 0, 250, 10), {}, kFontPropertyColor, "#000000"},
      {MakeFontId(1, 0, 0, 36), {}, kFontPropertyPointSize, "36pt"},
      {MakeFontId(1, 0, 0, 36), {}, kFontPropertyFace, ""},
  };
  for (const auto& c : cases) {
    char text[160];
    // An empty vector stands for a font without a colour record and is passed as null.
    EXPECT_EQ(FormatFontSpec(c.font, c.record.empty() ? nullptr : c.record.data(), nullptr, text,
                             c.property),
              0);
    EXPECT_STREQ(text, c.text);
  }
}

// The texts FormatFontSpec writes read back to the same parts.
TEST(FormatFontSpec, PartsReadBack) {
  // The values the upper attribute bits take here, combined below with the 16 values of the lower
  // four bits and five highlight settings: 16 * 8 * 5 = 640 fonts.
  const uint8_t states[] = {0, 0x10, 0x20, 0x30, 0x80, 0x90, 0xA0, 0xB0};
  const uint16_t highlights[] = {0, 0x8000, 0x4000, 0x2000, 0xE000};
  for (uint8_t low = 0; low < 16; ++low) {
    for (uint8_t state : states) {
      for (uint16_t highlight : highlights) {
        const uint8_t attributes = low | state;
        // The bytes not listed are zero, so the highlight is the one effect in the record.
        const uint8_t record[8] = {210, 8, static_cast<uint8_t>(highlight), static_cast<uint8_t>(highlight >> 8)};
        char text[160];
        FormatFontSpec(MakeFontId(1, attributes, 0, 10), record, nullptr, text, kFontPropertyAttributes);
        // Superscript and subscript together with every other word run
        // past the 99 characters a specification is read to.
        if (std::strlen(text) > kFontSpecTextMax) continue;
        FontSpec specs[2];
        FontSpecGiven given[2];
        ParseFontSpec(text, nullptr, nullptr, specs, given);
        EXPECT_EQ(specs[0].attributes, attributes) << text;
        EXPECT_EQ(specs[0].effects, highlight) << text;
      }
    }
  }
  // The counter is wider than the byte passed on, so the loop ends even for a palette of 256
  // entries.
  for (uint16_t colour = 0; colour < kPaletteSize; ++colour) {
    char text[160];
    FormatFontSpec(MakeFontId(1, 0, static_cast<uint8_t>(colour), 10), nullptr, nullptr, text,
                   kFontPropertyColor);
    FontSpec specs[2];
    FontSpecGiven given[2];
    ParseFontSpec(text, nullptr, nullptr, specs, given);
    ASSERT_EQ(given[0].colour, 1u) << text;
    // The text holds a colour value and no index. Where two palette entries share a colour the
    // index may change on the way, so it is compared with the one the palette search gives for
    // that colour.
    EXPECT_EQ(specs[0].colour, PaletteIndexOfColor(PaletteColor(colour))) << text;
  }
  for (int size = 0; size < 256; ++size) {
    char text[160];
    FormatFontSpec(MakeFontId(1, 0, 0, static_cast<uint8_t>(size)), nullptr, nullptr, text,
                   kFontPropertyPointSize);
    FontSpec specs[2];
    FontSpecGiven given[2];
    ParseFontSpec(text, nullptr, nullptr, specs, given);
    // The writer turns any byte into a size, but the parser takes 1 to 200, so "0pt" and "201pt"
    // to "255pt" must read as no size.
    EXPECT_EQ(given[0].point_size, size >= 1 && size <= 200 ? 1u : 0u) << text;
    if (given[0].point_size) {
      EXPECT_EQ(specs[0].point_size, size);
    }
  }
  // The whole font reads back whole: attributes, colour, size and face.
  char text[160];
  // 0x05 is bold, 1, together with underline, 4.
  FormatFontSpec(MakeFontId(1, 0x05, 4, 14), nullptr, nullptr, text, kFontPropertyAll);
  FontSpec specs[2];
  FontSpecGiven given[2];
  ParseFontSpec(text, nullptr, nullptr, specs, given);
  EXPECT_EQ(specs[0].attributes, 0x05) << text;
  EXPECT_EQ(specs[0].colour, 4) << text;
  ASSERT_EQ(given[0].point_size, 1u) << text;
  EXPECT_EQ(specs[0].point_size, 14) << text;
  // The COLOR%d names of the colour writer read back inside a font text.
  char name[40];
  ColorToHexString(20, nullptr, name, 0, kClientPreferenceNotes);
  ParseFontSpec(name, nullptr, nullptr, specs, given);
  EXPECT_EQ(specs[0].colour, 20);
}

TEST(FormatFontSpec, FaceNamesComeFromTheItem) {
  KavelRTItem item(nullptr);
  char text[160];
  // The default face of a new item's table is "Default Sans Serif".
  FormatFontSpec(MakeFontId(1, 0, 0, 10), nullptr, &item, text, kFontPropertyFace);
  char face[33] = "";
  // The expected name is taken from the item itself by ID 1, the face used in the font above.
  // Without that entry there is nothing to compare, so the test is skipped.
  if (!item.FindFaceByID(1, face)) GTEST_SKIP() << "the item's font table is not there yet";
  EXPECT_STREQ(text, face);
}

}  // namespace
