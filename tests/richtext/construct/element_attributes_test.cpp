// The readers of borders, horizontal rules, HTML attributes and CSS lengths.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "richtext/construct/construct.h"
#include "richtext/records/records.h"

namespace {

uint16_t W(const uint8_t* r, size_t at) { return uint16_t(r[at] | r[at + 1] << 8); }

struct Border {
  uint8_t bytes[58] = {0xFC, 0xFF, 58, 0};
};

TEST(BorderProperties, WidthsStylesEffectsAndColours) {
  RAZAviZiredod session;
  const struct {
    const char* text;
    bool fresh;
    uint16_t style, top, left, bottom, right, flags, shadow;
  } cases[] = {
      {"BorderThickness=medium BorderThicknessTop=1in", true, 0, 96, 4, 4, 4, 0, 12},
      {"BorderStyle=graphic", true, 10, 0, 0, 0, 0, 0, 12},
      {"BorderStyle=dotted BorderThicknessLeft=2.54cm BorderThicknessRight=72pt", true, 7, 0, 95, 0, 96, 0, 12},
      {"BorderEffects=DROP_SHADOW", true, 0, 0, 0, 0, 0, 1, 12},
      {"BorderEffects=DROP_SHADOW BorderShadow=5", true, 0, 0, 0, 0, 0, 1, 5},
      {"BorderEffects=drop_shadow", false, 0, 0, 0, 0, 0, 1, 0},
      {"BorderStyle=wavy", true, 0, 0, 0, 0, 0, 0, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Border b;
    EXPECT_EQ(ParseBorderProperties(&session, 0xFFFC, b.bytes, c.text, c.fresh ? 1 : 0), 0);
    EXPECT_EQ(W(b.bytes, 8), c.style);
    EXPECT_EQ(W(b.bytes, 10), c.top);
    EXPECT_EQ(W(b.bytes, 12), c.left);
    EXPECT_EQ(W(b.bytes, 14), c.bottom);
    EXPECT_EQ(W(b.bytes, 16), c.right);
    EXPECT_EQ(W(b.bytes, 22), c.flags);
    EXPECT_EQ(W(b.bytes, 24), c.shadow);
  }
  Border b;
  ASSERT_EQ(ParseBorderProperties(&session, 0xFFFC, b.bytes, "BorderThickness=5 BorderEffects=DROP_SHADOW", 1), 0);
  ASSERT_EQ(ParseBorderProperties(&session, 0xFFFC, b.bytes,
                                  "BorderStyle=NONE BorderEffects=NONE BorderColor=#102030 PaddingTop=1in "
                                  "OuterLeft=thin",
                                  0),
            0);
  EXPECT_EQ(W(b.bytes, 10), 0) << "NONE zeroes the widths";
  EXPECT_EQ(W(b.bytes, 22), 0);
  EXPECT_EQ(W(b.bytes, 24), 0);
  EXPECT_EQ(W(b.bytes, 42), 1);
  EXPECT_EQ(b.bytes[44], 0x10);
  EXPECT_EQ(b.bytes[46], 0x30);
  EXPECT_EQ(W(b.bytes, 26), 1) << "padding takes the number without a unit";
  EXPECT_EQ(W(b.bytes, 36), 2);
  Border other;
  EXPECT_EQ(ParseBorderProperties(&session, 0xFFC9, other.bytes, "BorderThickness=5", 1), 0);
  EXPECT_EQ(W(other.bytes, 10), 0) << "another signature is left alone";
}

TEST(BorderProperties, WidthTexts) {
  const struct {
    const char* text;
    uint16_t pixels;
  } cases[] = {{"thin", 2},   {"MEDIUM", 4}, {"thick", 6}, {"1in", 96},  {"2.54cm", 95}, {"25.4mm", 95},
               {"72pt", 96},  {"12px", 12},  {"1em", 14},  {"2ex", 28},  {"3", 3},        {"0", 7},
               {"1.5", 1},    {"x", 7},      {"", 7},      {"0.5 points", 48}, {"1e999in", 0}, {"-1", 7}};
  for (const auto& c : cases) EXPECT_EQ(BorderWidthToPixels(c.text, 7), c.pixels) << c.text;
}

TEST(GraphicProperties, HorizontalRules) {
  RAZAviZiredod session;
  uint8_t rule[16] = {};
  ASSERT_EQ(ParseGraphicProperties(&session, 0xFFC9, rule, nullptr, 1), 0);
  EXPECT_EQ(W(rule, 0), 0xFFC9);
  EXPECT_EQ(W(rule, 4), 0x4);
  EXPECT_EQ(W(rule, 8), 100);
  EXPECT_EQ(W(rule, 10), 7);
  EXPECT_EQ(ParseGraphicProperties(&session, 0xFFC9, rule, "Color=Coral FitToWindow=No No3DShadow=yes GradientColor=red", 0), 0);
  EXPECT_EQ(W(rule, 4), 0x1 | 0x2 | 0x8);
  EXPECT_EQ(W(rule, 12), 0) << "a named colour is kept as index 0";
  EXPECT_NE(W(rule, 14), 0);
  EXPECT_EQ(ParseGraphicProperties(&session, 0xFFC9, rule, "Color=none FitToWindow=maybe", 0), 0);
  EXPECT_EQ(W(rule, 12), 0xFFFF);
  EXPECT_EQ(W(rule, 4), 0x2 | 0x8);
}

TEST(HTMLAttributeProperties, RecordsOfTheSixTexts) {
  RAZAviZiredod session;
  std::vector<uint8_t> record(26 + 4096);
  auto fresh = [&] {
    std::fill(record.begin(), record.end(), 0);
    record[0] = 0x7A;
    record[1] = 0xFF;
    record[2] = 26;
  };
  fresh();
  EXPECT_EQ(ParseHTMLAttributeProperties(&session, record.data(), "Table", "TableHTMLClass=big"), 1);
  EXPECT_EQ(W(record.data(), 2), 29);
  EXPECT_EQ(W(record.data(), 6), 3);
  EXPECT_EQ(std::string(record.begin() + 26, record.begin() + 29), "big");
  fresh();
  EXPECT_EQ(ParseHTMLAttributeProperties(&session, record.data(), "Table", "TableHTMLID="), 0);
  fresh();
  EXPECT_EQ(ParseHTMLAttributeProperties(&session, record.data(), "Cell",
                                         "CellHTMLTitle='a b' CellName=n CellHTMLID=i CellHTMLOther=\"x='1'\""),
            1);
  EXPECT_EQ(std::string(record.begin() + 26, record.begin() + 26 + W(record.data(), 2) - 26), "ia bx='1'n");
  fresh();
  ParseHTMLAttributeProperties(&session, record.data(), "Cell", "CellName=n CellHTMLName=m");
  EXPECT_EQ(record[26], 'm') << "the HTML name key comes first";
  // Six texts that together pass 4,070 bytes are refused.
  const std::string big(2100, 'x');
  const std::string text = "TableHTMLStyle=" + big + " TableHTMLTitle=" + big;
  fresh();
  EXPECT_EQ(ParseHTMLAttributeProperties(&session, record.data(), "Table", text.c_str()), 0);
  EXPECT_EQ(W(record.data(), 2), 26);
}

TEST(CSSLength, ReadAndWritten) {
  const struct {
    const char* text;
    int accumulate;
    CSSLength before;
    int result;
    uint16_t flags;
    double length;
    uint8_t unit;
  } cases[] = {
      {"auto", 0, {0, 5, 3, 0}, 1, 0x1, 5, 3},
      {"2in", 0, {}, 1, 0, 2880, 1},
      {"50%", 0, {}, 1, 0, 50, 3},
      {"12", 0, {0, 0, 4, 0}, 0, 0, 12, 2},
      {"12", 1, {0, 3, 4, 0}, 0, 0, 15, 4},
      {"inherit", 0, {}, 1, 0x2, 0, 0},
      {"3em", 0, {}, 1, 0, 3, 4},
      {"4ex", 0, {}, 1, 0, 4, 5},
      {"2ch", 0, {}, 1, 0, 2, 6},
      {"10px auto", 0, {}, 1, 0x1, 10, 0},
      // A length that would not stay finite is stored as 0, as a number
      // that does not read as finite is.
      {"1e308in", 0, {}, 1, 0, 0, 1},
      {"1e308", 1, {0, 1e308, 2, 0}, 0, 0, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    CSSLength value = c.before;
    EXPECT_EQ(ParseCSSLength(&value, c.text, c.accumulate) != 0, c.result != 0);
    EXPECT_EQ(value.flags, c.flags);
    EXPECT_DOUBLE_EQ(value.length, c.length);
    EXPECT_EQ(value.unit, c.unit);
  }
  const struct {
    CSSLength value;
    const char* text;
  } written[] = {{{0x1, 0, 0, 0}, "auto"},          {{0, 2880, 1, 0}, "2.000000in"}, {{0, 12.7, 2, 0}, "12px"},
                 {{0, 50, 3, 0}, "50%"},            {{0x3, 0, 0, 0}, "auto inherit"}, {{0x1, 7, 4, 0}, "auto 7em"},
                 {{0, -1e300, 2, 0}, "-9223372036854775808px"}};
  for (const auto& w : written) {
    char text[64] = "";
    FormatCSSLength(&w.value, text, sizeof text);
    EXPECT_STREQ(text, w.text);
  }
  char small[5] = "ab";
  const CSSLength value{0, 123456, 2, 0};
  FormatCSSLength(&value, small, sizeof small);
  EXPECT_STREQ(small, "ab12") << "cut at the output's size";
}

}  // namespace
