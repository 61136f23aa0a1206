// Font specifications applied to text runs and runs tested against them,
// and the font of attachment icon captions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "richtext/construct/construct.h"
#include "session/icon_font.h"
#include "tests/platform/scoped_env.h"
#include "tests/session/session_fixture.h"

namespace {

struct Parsed {
  FontSpec spec;
  FontSpecGiven given;
};

// Fails the running test if the text does not parse, then still returns the first specification
// with the flags that say which of its parts were given. Callers need both, because a zero in the
// specification may be a real value or a part not named.
Parsed Parse(const char* text) {
  FontSpec specs[2];
  FontSpecGiven given[2];
  EXPECT_EQ(ParseFontSpec(text, nullptr, nullptr, specs, given), 0);
  return {specs[0], given[0]};
}

// A specification that only clears attribute bits.
Parsed Clearing(uint8_t bits) {
  // The empty braces zero everything, so no other part counts as given. Built by hand, a
  // specification can clear bit patterns such as 0x91 directly, without a text that parses to
  // them.
  Parsed p{};
  p.spec.attributes_clear = bits;
  p.given.attributes_clear = 1;
  return p;
}

// MakeFontId takes face, attributes, colour index and point size. A bare "Bold" replaces the
// attribute byte, 0x02 becoming 0x01, while "+Bold" adds its bit, giving 0x03. "-Italic
// +Underline" takes 0x02 out of 0x03 and puts 0x04 in, giving 0x05. Parts not named keep their
// value.
TEST(ApplyFontSpec, SetsAddsAndClearsTheGivenParts) {
  struct Case {
    const char* spec;
    uint32_t font;
    uint32_t expected;
    uint32_t rgb;       // expected RGB output (0xFFFFFFFF: untouched)
    uint16_t high;      // expected high bits (0xFFFF: untouched)
  } cases[] = {
      {"Bold 14pt Red", MakeFontId(5, 0x02, 0, 10), MakeFontId(5, 0x01, 2, 14), 0x0000FF, 0xFFFF},
      {"+Bold", MakeFontId(5, 0x02, 3, 10), MakeFontId(5, 0x03, 3, 10), 0xFFFFFFFF, 0xFFFF},
      {"-Italic +Underline", MakeFontId(5, 0x03, 3, 10), MakeFontId(5, 0x05, 3, 10), 0xFFFFFFFF, 0xFFFF},
      {"sans-serif", MakeFontId(5, 0, 0, 10), MakeFontId(1, 0, 0, 10), 0xFFFFFFFF, 0xFFFF},
      {"HighlightYellow", MakeFontId(5, 0, 0, 10), MakeFontId(5, 0, 0, 10), 0xFFFFFFFF, 0x8000},
      {"COLOR7 Plain", MakeFontId(5, 0x07, 0, 10), MakeFontId(5, 0, 7, 10), 0, 0},
      // The plain form clears what it is told: emboss takes superscript along.
      {"-Embossed", MakeFontId(5, 0x11, 0, 10), MakeFontId(5, 0x01, 0, 10), 0xFFFFFFFF, 0xFFFF},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.spec);
    uint32_t font = c.font;
    // All bits set is a value the cases never expect as a result, so it shows whether the call
    // wrote the output. "+Bold" must leave both alone, while "COLOR7 Plain" must set both to 0.
    uint32_t rgb = 0xFFFFFFFF;
    uint16_t high = 0xFFFF;
    EXPECT_EQ(ApplyFontSpec(&font, &rgb, &high, &p.spec, &p.given), 0);
    EXPECT_EQ(font, c.expected) << c.spec;
    EXPECT_EQ(rgb, c.rgb) << c.spec;
    EXPECT_EQ(high, c.high) << c.spec;
  }
}

// With 0x80 set, the bits 0x10 and 0x20 no longer mean what they mean alone: 0x90 is emboss, 0xA0
// extrude, 0x80 shadow and 0x10 superscript. Clearing one state must not break up another that
// shares a bit with it, so 0x90 less 0x10 stays 0x90. Ordinary bits go one by one: 0x13 less 0x01
// gives 0x12. ApplyFontSpec has no such protection and turns 0x11 into 0x01 for "-Embossed".
TEST(ApplyFontSpecWithColor, ClearingKeepsExclusiveStates) {
  struct Case {
    uint8_t attributes;
    uint8_t clear;
    uint8_t expected;
  } cases[] = {
      {0x10, 0x90, 0x10},  // emboss from superscript: still superscript
      {0x90, 0x10, 0x90},  // superscript from emboss: still embossed
      {0xA0, 0x80, 0xA0},  // shadow from extrude: still extruded
      {0x80, 0xA0, 0x80},  // extrude from shadow: nothing changes
      {0x80, 0x90, 0x80},
      {0x20, 0xA0, 0x20},
      {0x90, 0x80, 0x90},
      {0x90, 0xA0, 0x90},
      {0xA0, 0x20, 0xA0},
      {0xA0, 0x90, 0xA0},
      {0xB0, 0x10, 0xB0},
      {0x91, 0x91, 0x00},  // emboss and bold from an embossed bold run
      {0x13, 0x01, 0x12},
      {0x10, 0x10, 0x00},
      {0x90, 0x90, 0x00},
  };
  for (const auto& c : cases) {
    const Parsed p = Clearing(c.clear);
    // The call takes a specification it may write to, so it gets a copy and the parsed one stays
    // const.
    FontSpec spec = p.spec;
    uint32_t font = MakeFontId(1, c.attributes, 0, 10);
    // The start value 9 is neither 0 nor 1, so the checks fail if the call leaves an output
    // unwritten.
    uint32_t needed = 9;
    uint32_t effect = 9;
    ApplyFontSpecWithColor(&font, nullptr, &needed, &effect, &spec, &p.given);
    EXPECT_EQ(FontIdAttributes(font), c.expected)
        << std::hex << int{c.attributes} << " clear " << int{c.clear};
    // The effect output follows the bit 0x80 left in the font: 1 for a result of 0x90, 0 for 0x10.
    EXPECT_EQ(effect, (c.expected & 0x80) ? 1u : 0u);
    EXPECT_EQ(needed, 0u);
  }
}

// The first number of a record holds flags: 0x0001 for an RGB colour, 0x0008 together with it for
// a system colour, and high bits for the highlights, 0x8000 yellow, 0x4000 pink and 0x2000 blue. A
// highlight changes its own bit and keeps the colour. Black on an RGB record clears only the flag
// and leaves 1, 2, 3 standing. The record is needed as long as a flag remains, so only that case
// expects 0.
TEST(ApplyFontSpecWithColor, ColourAndEffectRecord) {
  struct Case {
    const char* spec;
    ColorValue before;
    ColorValue after;
    uint32_t needed;
  } cases[] = {
      {"Red", {0, 0, 0, 0, 0}, {1, 255, 0, 0, 0}, 1},
      {"#010203", {4, 9, 9, 9, 0}, {1, 1, 2, 3, 0}, 1},            // no longer transparent
      {"COLOR5", {1, 1, 2, 3, 0}, {1, 1, 2, 3, 0}, 1},             // a palette index alone
      {"Black", {1, 1, 2, 3, 0}, {0, 1, 2, 3, 0}, 0},              // black drops the RGB colour
      {"Black", {9, 240, 240, 240, 0}, {1, 0, 0, 0, 0}, 1},        // a system colour turns black
      {"-HighlightYellow", {0x8001, 1, 2, 3, 0}, {0x0001, 1, 2, 3, 0}, 1},
      {"HighlightPink", {0, 0, 0, 0, 0}, {0x4000, 0, 0, 0, 0}, 1},
      {"+HighlightBlue", {1, 1, 2, 3, 0}, {0x2001, 1, 2, 3, 0}, 1},
      {"SystemColor", {0, 0, 0, 0, 0}, {0x0009, 0, 0, 0, 0}, 1},
      {"-SystemColor", {0x0009, 0, 0, 0, 0}, {0x0001, 0, 0, 0, 0}, 1},
  };
  for (const auto& c : cases) {
    Parsed p = Parse(c.spec);
    ColorValue record = c.before;
    uint32_t font = MakeFontId(1, 0, 0, 10);
    uint32_t needed = 9;
    uint32_t effect = 9;
    ApplyFontSpecWithColor(&font, &record, &needed, &effect, &p.spec, &p.given);
    EXPECT_EQ(record.flags, c.after.flags) << c.spec;
    EXPECT_EQ(record.red, c.after.red) << c.spec;
    EXPECT_EQ(record.green, c.after.green) << c.spec;
    EXPECT_EQ(record.blue, c.after.blue) << c.spec;
    EXPECT_EQ(needed, c.needed) << c.spec;
  }
}

// With no record to change, the outputs still tell the caller what the run requires: an RGB colour
// or a highlight needs a colour record, a shadow reports an effect, and plain bold asks for
// neither.
TEST(ApplyFontSpecWithColor, WithoutARecord) {
  struct Case {
    const char* spec;
    uint32_t needed;
    uint32_t effect;
  } cases[] = {{"Bold", 0, 0}, {"HighlightYellow", 1, 0}, {"Shadowed", 0, 1}, {"Red", 1, 0}};
  for (const auto& c : cases) {
    Parsed p = Parse(c.spec);
    uint32_t font = MakeFontId(1, 0, 0, 10);
    uint32_t needed = 9;
    uint32_t effect = 9;
    ApplyFontSpecWithColor(&font, nullptr, &needed, &effect, &p.spec, &p.given);
    EXPECT_EQ(needed, c.needed) << c.spec;
    EXPECT_EQ(effect, c.effect) << c.spec;
  }
  // An RGB colour leaves a colour record in the specification.
  Parsed p = Parse("#102030");
  uint32_t font = 0;
  uint32_t needed = 0;
  uint32_t effect = 0;
  ApplyFontSpecWithColor(&font, nullptr, &needed, &effect, &p.spec, &p.given);
  EXPECT_EQ(p.spec.effects, 1);
  // The four bytes are red, green, blue and a zero, in the order in which "#102030" is written.
  const uint8_t expected[4] = {0x10, 0x20, 0x30, 0};
  EXPECT_EQ(std::memcmp(p.spec.colour_record, expected, 4), 0);
}

// Parts that were not given are not compared, so the empty specification matches every font here.
// "+Bold +Italic" accepts 0x02 although bold is missing, because one of the bits is enough;
// "-Underline" asks that 0x04 be absent.
TEST(FontMatchesSpec, EachGivenPartMustMatch) {
  struct Case {
    const char* spec;
    uint32_t font;
    int matches;
  } cases[] = {
      {"Bold", MakeFontId(1, 0x01, 0, 10), 1},
      {"Bold", MakeFontId(1, 0x03, 0, 10), 0},   // the whole attribute byte
      {"+Bold", MakeFontId(1, 0x03, 0, 10), 1},  // bits to set: any of them
      {"+Bold", MakeFontId(1, 0x02, 0, 10), 0},
      {"+Bold +Italic", MakeFontId(1, 0x02, 0, 10), 1},
      {"-Underline", MakeFontId(1, 0x01, 0, 10), 1},
      {"-Underline", MakeFontId(1, 0x05, 0, 10), 0},
      {"12pt", MakeFontId(1, 0, 0, 12), 1},
      {"12pt", MakeFontId(1, 0, 0, 10), 0},
      {"Red", MakeFontId(1, 0, 2, 10), 1},
      {"Red", MakeFontId(1, 0, 3, 10), 0},
      {"sans-serif", MakeFontId(1, 0, 0, 10), 1},
      {"sans-serif", MakeFontId(4, 0, 0, 10), 0},
      {"HighlightYellow", MakeFontId(4, 0, 0, 10), 1},  // effects are not tested here
      {"", MakeFontId(4, 0x33, 7, 99), 1},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.spec);
    EXPECT_EQ(FontMatchesSpec(c.font, &p.spec, &p.given), c.matches) << c.spec;
  }
}

// Beyond the font id this variant compares the record. Navy needs index 10 and the exact channels:
// a blue of 127 fails, while a record without the RGB flag still matches. A wanted highlight fails
// without a record, and an unwanted one must have its bit clear.
TEST(FontMatchesSpecEx, ColourAndEffectRecord) {
  const ColorValue navy_rgb{1, 0, 0, 128, 0};
  const ColorValue near_navy{1, 0, 0, 127, 0};
  const ColorValue navy_plain{0, 0, 0, 128, 0};
  const ColorValue yellow{0x8001, 0, 0, 0, 0};
  const ColorValue pink{0x4001, 0, 0, 0, 0};
  const ColorValue none{0, 0, 0, 0, 0};
  struct Case {
    const char* spec;
    uint8_t colour;
    const ColorValue* record;
    int matches;
  } cases[] = {
      {"navy", 10, &navy_rgb, 1},
      {"navy", 10, &near_navy, 0},
      {"navy", 10, &navy_plain, 1},
      {"navy", 4, &navy_rgb, 0},    // the font's own index is compared too
      {"Red", 2, nullptr, 0},       // an RGB colour needs a record
      {"COLOR5", 5, nullptr, 1},
      {"HighlightYellow", 0, &yellow, 1},
      {"HighlightYellow", 0, &pink, 0},
      {"HighlightYellow", 0, nullptr, 0},
      {"+HighlightPink", 0, &pink, 1},
      {"+HighlightPink", 0, &none, 0},
      {"+HighlightPink", 0, nullptr, 0},
      {"-HighlightPink", 0, &pink, 0},
      {"-HighlightPink", 0, &yellow, 1},
      {"Bold", 0, &pink, 0},
      {"Plain", 0, &none, 1},
  };
  for (const auto& c : cases) {
    const Parsed p = Parse(c.spec);
    // The attributes are 0 in all cases, which is why "Bold" fails and "Plain" matches whatever
    // the record holds.
    EXPECT_EQ(FontMatchesSpecEx(MakeFontId(1, 0, c.colour, 10), c.record, &p.spec, &p.given), c.matches)
        << c.spec << " colour " << int{c.colour};
  }
}

class IconFontTest : public SessionFixture {};

// The options come before the environment, and the environment before the default file and size
// 12. Sizes are held to a range: 100 becomes 72 and 5 becomes 8, while 20 and 30 pass unchanged. A
// size that is no number gives 12.
TEST_F(IconFontTest, FontFileAndPointSize) {
  const std::string long_name(100, 'f');
  // The table keeps only a pointer into this string, so it must live as long as the cases.
  const std::string long_option = "IconFont='" + long_name + "'";
  struct Case {
    const char* label;
    const char* caption;
    const char* options;
    // With the switch off the defaults are not filled in, yet a caption with byte 16 or 11 still
    // selects its font file. The size then stays at the caller's 99, and for captions without such
    // a byte the file name stays too.
    int use_defaults;
    const char* env_font;
    const char* env_size;
    std::string file;
    uint32_t size;
  } cases[] = {
      {"options", nullptr, "IconFont='c:\\x.ttf' IconPtSize=100", 1, nullptr, nullptr, "c:\\x.ttf", 72},
      {"small size", nullptr, "IconPtSize=5", 1, nullptr, nullptr, "c:\\windows\\fonts\\arialuni.ttf", 8},
      {"size in letters", nullptr, "IconPtSize=abc", 1, nullptr, nullptr,
       "c:\\windows\\fonts\\arialuni.ttf", 12},
      {"environment", nullptr, "", 1, "d:\\f.ttf", "20", "d:\\f.ttf", 20},
      {"options before environment", nullptr, "IconFont=e.ttf IconPtSize=30", 1, "d:\\f.ttf", "20",
       "e.ttf", 30},
      {"long name", nullptr, long_option.c_str(), 1, nullptr, nullptr, long_name.substr(0, 63), 12},
      {"caption group 17", "\x11\x41\x42x", nullptr, 1, nullptr, nullptr, "c:\\windows\\fonts\\batang.ttc", 12},
      {"caption group 16, switch off", "ab\x10\x41\x42", nullptr, 0, nullptr, nullptr,
       "c:\\windows\\fonts\\meiryo.ttc", 99},
      {"caption group 11, switch off", "\x0B\x41", nullptr, 0, nullptr, nullptr,
       "c:\\windows\\fonts\\angsa.ttf", 99},
      {"single bytes, switch off", "abc", nullptr, 0, nullptr, nullptr, "keep.ttf", 99},
      {"other group, switch off", "\x0F\x41", nullptr, 0, nullptr, nullptr, "keep.ttf", 99},
      {"other group, switch on", "\x0F\x41", nullptr, 1, nullptr, nullptr,
       "c:\\windows\\fonts\\arialuni.ttf", 12},
  };
  RAZAviZiredod session;
  for (const auto& c : cases) {
    plat_test::ScopedEnv font_env("TarnoIconFont", c.env_font);
    plat_test::ScopedEnv size_env("TarnoIconPtSize", c.env_size);
    // These start values show through wherever the function leaves an output alone; it returns 1
    // in those cases as well.
    char file[kIconFontFileSize] = "keep.ttf";
    uint32_t size = 99;
    EXPECT_EQ(GetIconFontForText(&session, c.caption, c.options, c.use_defaults, file, &size), 1)
        << c.label;
    EXPECT_EQ(file, c.file) << c.label;
    EXPECT_EQ(size, c.size) << c.label;
  }
  uint32_t size = 0;
  char file[kIconFontFileSize];
  // Both outputs are required: a null for either gives 0, even with a usable caption and the
  // defaults switched on.
  EXPECT_EQ(GetIconFontForText(&session, "x", "", 1, nullptr, &size), 0);
  EXPECT_EQ(GetIconFontForText(&session, "x", "", 1, file, nullptr), 0);
}

}  // namespace
