// CSS lengths in inches and pixels, and the unit factors of an import.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "html/import/import_context.h"

namespace {

// The context points into option_text, so an Import must stay where it was built; a copy would
// still point at the first one's text.
struct Import {
  explicit Import(const char* pixel_options = nullptr, const char* options = nullptr) {
    std::memset(&context, 0, sizeof context);
    option_text = options ? options : "";
    context.options = option_text.data();
    // The options must be in place before this call, which reads the em factor from them.
    SetImportUnitFactors(&context, pixel_options);
  }
  html_import_context context;
  std::string option_text;
};

// By default a pixel is 15/1440 inch, so 96px is one inch. Pixel results drop their fraction: 2em
// is 0.3 inch or 28.8 pixels, which gives 28, and 2.54cm falls just short of 96 and gives 95.
TEST(CssUnits, LengthsWithTheDefaultFactors) {
  Import import;
  struct Case {
    const char* text;
    float inches;     // -1: the default
    int pixels;       // -1: the default
  } cases[] = {
      {"1in", 1.0f, 96},
      {"72pt", 1.0f, 96},
      {"6pc", 1.0f, 96},
      {"2.54cm", 2.54f * 0.39370078f, 95},
      {"25.4mm", 25.4f * 0.03937008f, 96},
      {"96px", 1.0f, 96},
      {"1.9px", 15.0f / 1440, 1},
      {"2em", 0.3f, 28},
      {"2ex", 0.15f, 28},
      {"10", 10 * 15.0f / 1440, 10},
      {"0", -1, -1},
      {"50%", -1, -1},
      {"auto", -1, -1},
      {" 10", -1, -1},
      {"1px inset", 15.0f / 1440, 1},
      {" 3in solid", 3.0f, 288},
      // "nan" reads as a number to the C library, but is none in CSS.
      {"nanin", -1, -1},
      {"NANem", -1, -1},
      {"nanex", -1, -1},
      // Keywords that hold a unit's letters are no lengths either.
      {"thin", -1, -1},
      {"inherit", -1, -1},
      {"min-content", -1, -1},
      {"extra", -1, -1},
  };
  for (const Case& c : cases) {
    const float inches = CssLengthToInches(&import.context, c.text, -1);
    EXPECT_NEAR(inches, c.inches, 0.0005) << c.text;
    // The fallback is 65535 here, so a -1 in the table is translated to it.
    EXPECT_EQ(CssLengthToPixels(&import.context, c.text, 65535),
              c.pixels < 0 ? 65535 : c.pixels) << c.text;
  }
  EXPECT_EQ(CssLengthToInches(&import.context, nullptr, 2.5f), 2.5f);
}

TEST(CssUnits, AllowZeroMakesABareZeroALength) {
  Import import;
  import.context.allow_zero = 1;
  // The fallback differs from 0, so the result can only come from reading the text; without
  // allow_zero the same "0" gives the fallback.
  EXPECT_EQ(CssLengthToInches(&import.context, "0", -1), 0.0f);
  EXPECT_EQ(CssLengthToPixels(&import.context, "0", 7), 0);
}

// A multiplier that is out of range or no number leaves the default, 15 or 0.15; it is not moved
// to the nearest limit.
TEST(CssUnits, OptionsSetThePixelAndEmMultipliersWithinTheirRanges) {
  struct Case {
    const char* pixel_options;
    const char* options;
    float pixel_multiplier;
    float em_multiplier;
  } cases[] = {
      {nullptr, nullptr, 15, 0.15f},
      {"PixelMultiplier=20", "EMMultiplier=0.2", 20, 0.2f},
      {"PixelMultiplier=100", "EMMultiplier=2", 15, 0.15f},
      {"PixelMultiplier=abc", "EMMultiplier=0.01", 15, 0.15f},
  };
  for (const Case& c : cases) {
    Import import(c.pixel_options, c.options);
    EXPECT_FLOAT_EQ(import.context.pixel_multiplier, c.pixel_multiplier);
    EXPECT_FLOAT_EQ(import.context.em_multiplier, c.em_multiplier);
  }
  Import twenty("PixelMultiplier=20");
  // At 20 to the pixel an inch is 1440 / 20 = 72 pixels, and 96px is 96 * 20 / 1440 = 1.3333
  // inches.
  EXPECT_EQ(CssLengthToPixels(&twenty.context, "1in", 0), 72);
  EXPECT_NEAR(CssLengthToInches(&twenty.context, "96px", 0), 1.3333f, 0.0001);
}

}  // namespace
