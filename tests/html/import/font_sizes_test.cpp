// HTML font sizes and CSS font-size keywords in points.
#include <gtest/gtest.h>

#include "html/import/css_fonts.h"
#include "html/import/import_context.h"

namespace {

TEST(FontSizes, KeywordsWithTheDefaultTable) {
  html_import_context import{};
  // Case is ignored, and an unknown or empty keyword gives back the current size. x-small lies
  // between the first two sizes, 8 and 10, hence 9; smaller stops at 8, even from a current size
  // of 5.
  struct Case {
    const char* keyword;
    uint8_t current;
    uint8_t points;
  } cases[] = {
      {"xx-small", 10, 8}, {"x-small", 10, 9}, {"small", 10, 10},  {"MEDIUM", 10, 12}, {"large", 10, 14},
      {"x-large", 10, 18}, {"xx-large", 10, 24}, {"smaller", 12, 10}, {"smaller", 8, 8},  {"smaller", 5, 8},
      {"larger", 18, 32},  {"larger", 12, 14},  {"larger", 40, 32}, {"huge", 11, 11},   {"", 11, 11},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CssFontSizeKeywordToPoints(&import, c.keyword, c.current), c.points) << c.keyword << " " << int(c.current);
  // A null keyword also keeps the current size.
  EXPECT_EQ(CssFontSizeKeywordToPoints(&import, nullptr, 11), 11);
}

TEST(FontSizes, HtmlSizesAbsoluteAndRelative) {
  // The base size is 11, which no table entry equals, so a result of 11 can only be the fallback.
  html_import_context import{};
  import.base_point_size = 11;
  // A digit as sign makes n an absolute size from 1 to 7, whatever the current size; 0 and 8 fall
  // back to the base. Plus and minus step through the table from the current size and stop at its
  // ends: 14 less 2 gives 10, less 4 gives 8.
  struct Case {
    uint16_t n;
    char sign;
    uint8_t current;
    uint8_t points;
  } cases[] = {
      {5, '5', 10, 18}, {1, '+', 18, 24}, {9, '+', 10, 32}, {2, '-', 14, 10}, {4, '-', 14, 8},
      {0, '0', 10, 11}, {8, '8', 10, 11}, {1, '+', 5, 10},  {3, '3', 99, 12},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FontSizeFromHTMLSize(&import, c.n, c.sign, c.current), c.points) << c.n << c.sign << int(c.current);
}

TEST(FontSizes, TheImportsOwnTableIsUsed) {
  html_import_context import{};
  const uint8_t sizes[7] = {6, 7, 11, 13, 17, 23, 31};
  for (int i = 0; i < 7; ++i) import.size_points[i] = sizes[i];
  EXPECT_EQ(CssFontSizeKeywordToPoints(&import, "x-small", 10), 6);  // S2 - S1 is 1: S1
  EXPECT_EQ(CssFontSizeKeywordToPoints(&import, "medium", 10), 11);
  // 13 is the fourth entry here, so one step up gives the fifth, 17.
  EXPECT_EQ(FontSizeFromHTMLSize(&import, 1, '+', 13), 17);
}

}  // namespace
