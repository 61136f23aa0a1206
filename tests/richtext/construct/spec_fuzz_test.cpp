// Seeded random colour and font specifications: every one gets a status,
// never a crash or a read past the text.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "richtext/construct/colour_spec.h"
#include "richtext/construct/font_spec.h"
#include "session/client_preference.h"
#include "tests/richtext/construct/spec_fuzz_util.h"
#include "tests/support/font_faces.h"

namespace {

// Feeds the colour and font parsers many texts glued together from grammar pieces, numbers and
// stray bytes. A seeded maker builds each text, OnExactCopy hands the parser a heap copy ending at
// the terminator, and the checks look at the status and the values left behind. The loop counter
// decides which optional arguments are null, so a run repeats exactly. Changing a seed, a token
// list or a piece limit changes the texts that follow.
const std::vector<std::string> kColorTokens = {
    "RGB", "RGBA", "rgb", "(", ")", ",", ", ", " ", "#", "%", ".", "-", "COLOR", "WINDOWTEXT",
    "transparent", "Red", "green", "DarkGreen", "Coral", "ff", "abc", "0.05", "240",
    "99999999999999999999", "GRADIENT", "\t", "Bold ", "12pt ",
};

const std::vector<std::string> kFontTokens = {
    "Bold ", "+Italic ", "-Underline ", "Strikethrough ", "+SUPERSCRIPT ", "Subscript ",
    "Shadowed ", "Embossed ", "Extruded ", "HighlightYellow ", "-HighlightPink ", "SYSTEMCOLOR ",
    "Plain ", "pt ", "12pt ", "COLOR", "RGB", "(", ",", "#", "#ff0000 ", "sans-serif ", "serif ",
    "monospace ", "Arial ", "Times New Roman ", "Red ", "WINDOWTEXT ", " ", "-", "+",
};

// Runs a parser on a copy that ends exactly where the text does, so a read
// past the end is caught.
template <typename Parse>
void OnExactCopy(const std::string& text, Parse parse) {
  // The extra byte holds the terminator. Stray bytes run from 1 to 255, so no zero inside the text
  // ends it early.
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  parse(copy.get());
}

TEST(SpecFuzz, RandomColourSpecificationsGetAStatus) {
  specfuzz::TextMaker maker(20261212, kColorTokens);
  for (int i = 0; i < specfuzz::kSpecFuzzRuns; ++i) {
    const std::string text = maker.Next(8);
    const uint32_t preference = static_cast<uint32_t>(i & 1);
    OnExactCopy(text, [&](const char* t) {
      uint16_t index = static_cast<uint16_t>(i);
      uint32_t rgb = 0;
      uint16_t flags = 0;
      const uint16_t status = ParseColor(t, preference, &index, &rgb, i % 3 ? &flags : nullptr);
      // A failed ASSERT leaves only this lambda; the loop goes on with the next text.
      ASSERT_TRUE(status == 0 || status == kBadColorSpec) << text;
      if (status) {
        EXPECT_EQ(rgb, 0u) << text;
      }
      ParseRGBValue(t, preference, i % 2 ? &flags : nullptr);
    });
  }
}

TEST(SpecFuzz, RandomFontSpecificationsGetAStatus) {
  specfuzz::TextMaker maker(7031, kFontTokens);
  const testsupport::FontFaceTable table = testsupport::FontFaceTable::Sample();
  const FontFaceList faces = table.List();
  for (int i = 0; i < specfuzz::kSpecFuzzRuns; ++i) {
    const std::string spec = maker.Next(10);
    const std::string match = maker.Next(4);
    OnExactCopy(spec, [&](const char* s) {
      FontSpec specs[2];
      FontSpecGiven given[2];
      // The match text is null when i is a multiple of 4 and the face list when i is even, so a
      // null match comes with a null list.
      ASSERT_EQ(ParseFontSpec(s, i % 4 ? match.c_str() : nullptr, i % 2 ? &faces : nullptr, specs,
                              given),
                0)
          << spec;
      // A number glued to "pt " can be negative or far too large, yet a size reported as given
      // must lie within 1 to 200.
      if (given[0].point_size) {
        EXPECT_GE(specs[0].point_size, 1);
        EXPECT_LE(specs[0].point_size, 200);
      }
    });
  }
}

}  // namespace
