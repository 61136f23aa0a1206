// Paragraph-definition utilities: descriptions, list types, equality, the
// match test and adjustments by parsed paragraph strings.
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "richtext/construct/construct.h"
#include "richtext/model/paragraph_string.h"

namespace {

// Builds the definition that the other tests vary. Margins and tabs are in 1/1440 inch, so the
// margins are one inch and Tab[0], with no stops counted, is the half-inch tab interval. The whole
// structure is cleared, including fields beyond the given length, so a shorter record has known
// content there.
CDPABDEFEXT Plain(uint16_t length = 70) {
  CDPABDEFEXT d;
  std::memset(&d, 0, sizeof d);
  d.Signature = 0xFF82;
  d.Length = length;
  d.PABID = 3;
  d.LeftMargin = d.FirstLineLeftMargin = 1440;
  d.Tab[0] = 720;
  return d;
}

// With omit set, settings at their default are left out of the text. Property 2658 asks only for
// the HTML list tag, such as "ul", and 2659 only for the list's style, such as "circle".
std::string Describe(const CDPABDEFEXT& d, int omit, uint16_t property = 0) {
  char text[4096];
  DescribeParagraphDefinition(nullptr, &d, text, sizeof text, omit, property);
  return text;
}

TEST(ParagraphDefinitions, TabStopKindsPastTheSixteenthRepeatTheFirstSixteen) {
  // The kinds word holds two bits for each of 16 stops; stop i takes the
  // bits of stop i mod 16. Stops 0 to 3: left, right, decimal, centre.
  for (const uint16_t count : {uint16_t(17), uint16_t(20)}) {
    SCOPED_TRACE(count);
    CDPABDEFEXT d = Plain();
    d.Tabs = count;
    // All twenty stops are filled even when only 17 count, so a description that ran past the
    // count would show additional stops.
    for (uint16_t i = 0; i < 20; ++i) d.Tab[i] = int16_t(1440 * (i + 1));
    // 0xE4 is 11 10 01 00 in binary. Read from the low end, stops 0 to 3 have kinds 0, 1, 2 and 3,
    // and stops 4 to 15 have kind 0, left. Stop 16 starts over with left, and stop 19 is centred
    // again.
    d.TabTypes = 0xE4;
    std::string expected = "Tabs=\"";
    for (uint16_t i = 0; i < count; ++i) {
      char stop[16];
      std::snprintf(stop, sizeof stop, "%c%4.2f;", "LRDC"[i % 16 < 4 ? i % 16 : 0], double(i + 1));
      expected += stop;
    }
    // The separator after the last stop becomes the closing quote, which also makes the search
    // fail if more stops follow.
    expected.back() = '"';
    EXPECT_NE(Describe(d, 1).find(expected), std::string::npos) << Describe(d, 1);
  }
}

// Applies a setting string as the engine does (the automatic switch on).
CDPABDEFEXT Adjusted(CDPABDEFEXT d, const char* setting) {
  pabstring_info p;
  // The flags, markers and shifts are all handed on below, so those that the string does not name
  // must start at zero.
  std::memset(&p, 0, sizeof p);
  EXPECT_EQ(ParseParagraphStrings(setting, nullptr, &p), 0);
  // Index 0 holds what the first of the two parsed strings said; the definition is a copy, so the
  // caller's stays unchanged.
  AdjustParagraphDefinition(&d, &p.definitions[0], p.flags_set, p.flags_clear, p.flags2_set, p.flags2_clear,
                            p.flags3_set, p.flags3_clear, p.list_set[0], p.list_clear[0], p.shift_left_offset,
                            p.shift_right_offset, p.shift_left_percent, p.shift_right_percent, p.markers[0], 1, 0);
  return d;
}

TEST(ParagraphDefinitions, Descriptions) {
  const CDPABDEFEXT plain = Plain();
  CDPABDEFEXT roman = Plain();
  roman.Flags = 0x1000;
  roman.Flags2 = 0x0002 | 0x0800;
  CDPABDEFEXT unchecked = Plain();
  unchecked.Flags = 0x0400;
  unchecked.Flags2 = 0x2000;
  CDPABDEFEXT rich = Plain(90);
  rich.Flags = 0x0001 | 0x0010 | 0x8000;
  rich.Flags2 = 0x0004 | 0x0001;
  // Flags2 bit 0x0004 marks the left margin offset as in use, which is why 720 appears as
  // LeftMarginOffset="0.50".
  rich.LeftMarginOffset = 720;
  rich.JustifyMode = 3;
  rich.LineSpacing = 2;
  rich.ParagraphSpacingBefore = 1;
  rich.Tabs = 2;
  rich.Tab[0] = 720;
  rich.Tab[1] = 2880;
  // Two bits per stop: shifting 3 by 2 makes stop 1 centred and leaves stop 0 left, which gives
  // "L0.50;C2.00".
  rich.TabTypes = 3u << 2;
  const struct {
    const CDPABDEFEXT* d;
    int omit;
    uint16_t property;
    const char* text;
  } cases[] = {
      {&plain, 1, 0, "NO_FLAGS"},
      {&plain, 0, 0,
       "LeftMargin=\"1.00\" RightMargin=\"0.00\" LeftMarginFirst=\"1.00\" Above=\"SINGLE\" Below=\"SINGLE\" "
       "InterLine=\"SINGLE\" TabInterval=\"0.50\" Justify=\"LEFT\" NO_FLAGS"},
      {&plain, 1, 2658, "p"},
      {&plain, 1, 2659, ""},
      {&roman, 1, 0, "Upper_Roman_List"},
      {&roman, 1, 2658, "ol"},
      {&roman, 1, 2659, "upper-roman"},
      {&unchecked, 1, 2659, "unchecked"},
      {&unchecked, 1, 2658, "ul"},
      {&unchecked, 1, 0, "Unchecked_List"},
      {&rich, 1, 0,
       "LeftMarginOffset=\"0.50\" Above=\"1.5\" InterLine=\"DOUBLE\" Tabs=\"L0.50;C2.00\" Justify=\"CENTER\" "
       "PAGINATE_BEFORE HIDE_READ HIDE_NOTES HIDE_WEB"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(*c.d, c.omit, c.property), c.text) << c.text;
  // Eight bytes leave room for seven characters and the closing zero.
  char small[8];
  DescribeParagraphDefinition(nullptr, &plain, small, sizeof small, 0, 0);
  EXPECT_STREQ(small, "LeftMar") << "cut at the destination's size";
}

TEST(ParagraphDefinitions, EqualButForTheirIds) {
  CDPABDEFEXT a = Plain(), b = Plain();
  b.PABID = 9;
  EXPECT_EQ(ParagraphDefinitionsEqual(nullptr, &a, &b, 1, 1), 1);
  // Tab[3] differs although no stops are counted, and it still makes the two unequal while tabs
  // are compared.
  b.Tab[3] = 100;
  EXPECT_EQ(ParagraphDefinitionsEqual(nullptr, &a, &b, 1, 1), 0);
  EXPECT_EQ(ParagraphDefinitionsEqual(nullptr, &a, &b, 1, 0), 1) << "tabs left out";
  // Building b again also undoes the changed tab and ID, so the length is the only difference
  // left.
  b = Plain(82);
  EXPECT_EQ(ParagraphDefinitionsEqual(nullptr, &a, &b, 1, 1), 0) << "lengths differ";
  CDPABDEFEXT hidden = Plain();
  hidden.Flags = 0x0800;
  EXPECT_EQ(ParagraphDefinitionsEqual(nullptr, &hidden, &hidden, 1, 1), 0) << "hidden by a formula: never";
  CDPABDEFEXT bullets = Plain();
  bullets.Flags = 0x0400;
  EXPECT_EQ(ParagraphDefinitionsEqual(nullptr, &bullets, &bullets, 1, 1), 1);
}

// The equality key stands for the comparison itself: for definitions that
// differ in the ways the comparison weighs (and in ways it ignores, and
// beyond their lengths), equal keys exactly when the two compare equal.
TEST(ParagraphDefinitions, EqualityKeyAgreesWithTheComparison) {
  // A fixed seed, with numbers drawn from the engine directly instead of through a library
  // distribution, gives the same pairs on every run.
  std::mt19937 random(54);
  auto pick = [&](int n) { return int(random() % uint32_t(n)); };
  // Each field takes one of very few values, so that equal pairs turn up often enough among the
  // 4,000.
  auto variant = [&] {
    const uint16_t lengths[] = {70, 82, 90};
    CDPABDEFEXT d = Plain(lengths[pick(3)]);
    d.PABID = uint16_t(pick(4));
    if (pick(4) == 0) d.Flags |= 0x0800;
    if (pick(3) == 0) d.LeftMargin = uint16_t(720 * pick(2));
    if (pick(4) == 0) d.Tab[pick(3)] = 100;
    // Set whatever the length is, so in records of 70 or 82 bytes it is content past the end that
    // neither the key nor the comparison may weigh.
    if (pick(4) == 0) d.Flags3 = 7;  // compared in a 90-byte record only
    return d;
  };
  int equal = 0;
  for (int i = 0; i < 4000; ++i) {
    const CDPABDEFEXT a = variant(), b = variant();
    std::string key_a, key_b;
    // A definition hidden by a formula has no key. That has to count as unequal, in line with a
    // comparison that returns 0 for it even against itself.
    const bool keyed = ParagraphDefinitionEqualityKey(&a, &key_a) && ParagraphDefinitionEqualityKey(&b, &key_b);
    const int expected = ParagraphDefinitionsEqual(nullptr, &a, &b, 1, 1);
    ASSERT_EQ(keyed && key_a == key_b, expected == 1) << "pair " << i;
    equal += expected;
  }
  // If hardly any pair were equal, the agreement above would prove little.
  EXPECT_GT(equal, 20) << "the pairs should hold both outcomes";
  CDPABDEFEXT hidden = Plain();
  hidden.Flags = 0x0800;
  std::string key = "left alone";
  EXPECT_FALSE(ParagraphDefinitionEqualityKey(&hidden, &key));
}

// A list setting moves both margins in by 360, a quarter inch, and taking it away moves them back:
// 1440 to 1800 and again to 1440. A margin setting does not touch the list bits but is stored as
// an offset.
TEST(ParagraphDefinitions, Adjustments) {
  const CDPABDEFEXT circle = Adjusted(Plain(), "CIRCLE_LIST");
  EXPECT_EQ(circle.LeftMargin, 1440 + 360);
  EXPECT_EQ(circle.FirstLineLeftMargin, 1440 + 360);
  // The masks cover the bits that tell list kinds apart, so the checks also show that no bit of
  // another kind was left on.
  EXPECT_EQ(circle.Flags & 0x1400, 0x0400);
  EXPECT_EQ(circle.Flags2 & 0x3802, 0x0800);
  EXPECT_EQ(Describe(circle, 1, 2659), "circle");

  const CDPABDEFEXT moved = Adjusted(Plain(), "LEFTMARGIN=1");
  EXPECT_EQ(moved.LeftMarginOffset, 1440);
  EXPECT_EQ(moved.Flags2 & 0x0004, 0x0004);
  EXPECT_EQ(moved.FirstLineLeftMarginOffset, 1440);
  EXPECT_EQ(moved.Flags2 & 0x0010, 0x0010);
  // The offsets lie beyond the 70 bytes of the plain record, so the record grows to 82 to include
  // them.
  EXPECT_EQ(moved.Length, 82);

  // Taking the list away again moves the paragraph back.
  const CDPABDEFEXT back = Adjusted(circle, "-CIRCLE_LIST");
  EXPECT_EQ(back.Flags & 0x1400, 0);
  EXPECT_EQ(back.LeftMargin, 1440);

  const CDPABDEFEXT centred = Adjusted(Plain(), "Justify=CENTER Above=DOUBLE");
  EXPECT_EQ(centred.JustifyMode, 3);
  EXPECT_EQ(centred.ParagraphSpacingBefore, 2);
  EXPECT_EQ(centred.Flags & 0x0100, 0x0100);
}

TEST(ParagraphDefinitions, MatchNamesOnlyWhatTheStringNamed) {
  pabstring_info p;
  std::memset(&p, 0, sizeof p);
  // The string to match is the second argument, so its results are at index 1 throughout this
  // test.
  ASSERT_EQ(ParseParagraphStrings("", "Justify=CENTER", &p), 0);
  CDPABDEFEXT d = Plain();
  EXPECT_EQ(ParagraphDefinitionsMatch(&d, &p.definitions[1], p.list_set[1], p.list_clear[1], p.markers[1]), 0);
  d.JustifyMode = 3;
  // A left margin of 99 must not disturb the match, because the string named only the
  // justification and the markers say so.
  d.LeftMargin = 99;
  EXPECT_EQ(ParagraphDefinitionsMatch(&d, &p.definitions[1], p.list_set[1], p.list_clear[1], p.markers[1]), 1);
  // Cleared before the next string is parsed, so the demand for centring does not carry over. The
  // definition keeps its justification and margin and fails only for want of the bullet bit,
  // 0x0400.
  std::memset(&p, 0, sizeof p);
  ASSERT_EQ(ParseParagraphStrings("", "BULLET", &p), 0);
  EXPECT_EQ(ParagraphDefinitionsMatch(&d, &p.definitions[1], p.list_set[1], p.list_clear[1], p.markers[1]), 0);
  d.Flags = 0x0400;
  EXPECT_EQ(ParagraphDefinitionsMatch(&d, &p.definitions[1], p.list_set[1], p.list_clear[1], p.markers[1]), 1);
}

}  // namespace
