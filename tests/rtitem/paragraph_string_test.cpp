// Paragraph strings read into paragraph definitions, masks, list words,
// shifts and set markers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "richtext/model/paragraph_string.h"

namespace {

// An output block as a caller leaves it before the call.
std::unique_ptr<pabstring_info> Block() {
  // Parsing accumulates into parts of the block, such as the flag masks and tab types, so the
  // tests start from all zero bytes. That way each expected value comes from the call alone.
  auto out = std::make_unique<pabstring_info>();
  std::memset(out.get(), 0, sizeof(pabstring_info));
  return out;
}

// Parses into a fresh zeroed block. With match left out the call gets a null match string, which
// still counts as success. The check is an EXPECT because gtest's ASSERT macros need a function
// returning void; after a bad status the caller still gets a block to inspect.
std::unique_ptr<pabstring_info> Parse(const char* setting, const char* match = nullptr) {
  auto out = Block();
  EXPECT_EQ(ParseParagraphStrings(setting, match, out.get()), 0) << setting;
  return out;
}

// Row 0 belongs to the setting string and row 1 to the match string. Indices come out in ascending
// order, so the expected lists in the tables must be sorted, whatever the order of the words in
// the text.
std::vector<int> Markers(const pabstring_info& out, int row) {
  std::vector<int> set;
  for (int i = 0; i < kPabMarkerCount; ++i) {
    if (out.markers[row][i]) set.push_back(i);
  }
  return set;
}

TEST(ParagraphString, AbsentAndEmptyStrings) {
  auto out = Block();
  for (auto& row : out->markers) {
    // A nonzero fill shows whether a call cleared the markers: 7 must survive the refused call and
    // be gone after the accepted one.
    for (auto& marker : row) marker = 7;
  }
  // A null setting string is refused before the block is touched, even though the match string is
  // usable.
  EXPECT_EQ(ParseParagraphStrings(nullptr, "HIDE_READ", out.get()), 1028);
  EXPECT_EQ(out->markers[0][0], 7u);

  // These values stand for what a caller had in the block before. An empty setting string succeeds
  // and resets both marker rows, even with a null match, but leaves masks and definition as they
  // were.
  out->flags_set = 0x8000;
  out->flags2_clear = 0x0100;
  out->definitions[0].Flags = 0x1234;
  EXPECT_EQ(ParseParagraphStrings("", nullptr, out.get()), 0);
  EXPECT_TRUE(Markers(*out, 0).empty());
  EXPECT_TRUE(Markers(*out, 1).empty());
  EXPECT_EQ(out->flags_set, 0x8000);
  EXPECT_EQ(out->flags2_clear, 0x0100);
  EXPECT_EQ(out->definitions[0].Flags, 0x1234);  // a skipped string leaves its definition
  // A null output block gives the same status as a null setting string.
  EXPECT_EQ(ParseParagraphStrings("HIDE_READ", nullptr, nullptr), 1028);
}

struct KeyCase {
  const char* text;
  // Each reader widens its field to 32 bits, so negative shifts are written in the table as casts:
  // -0.25 inch is -360, compared as uint32_t.
  std::function<uint32_t(const pabstring_info&)> field;
  uint32_t value;
  std::vector<int> markers;
};

// The definition filled from the setting string; definitions[1] belongs to the match string.
const CDPABDEFEXT& D(const pabstring_info& o) { return o.definitions[0]; }

TEST(ParagraphString, KeysAndConversions) {
  // Lengths are stored at 1440 to the inch: 1.5 gives 2160. A unit suffix is not converted, so 2cm
  // gives 2880, the same as 2. 100 would be 144000 and is held at 0xFFFF, while TabInterval=30
  // would be 43200 and is held at 0x7FFF. The TabInterval rows put Tabs in the upper half, so they
  // also prove that the tab count stays 0. Percents drop their fraction toward zero: 12.9 gives 12
  // and -3.5 gives -3.
  const KeyCase cases[] = {
      {"LEFTMARGIN=1.5", [](auto& o) { return D(o).LeftMargin; }, 2160, {0}},
      {"leftmargin=2cm", [](auto& o) { return D(o).LeftMargin; }, 2880, {0}},
      {"LEFTMARGIN=100", [](auto& o) { return D(o).LeftMargin; }, 0xFFFF, {0}},  // held, not wrapped
      {"LEFTMARGIN=-1", [](auto& o) { return D(o).LeftMargin; }, 0, {0}},
      {"TabInterval=30", [](auto& o) { return D(o).Tab[0] | D(o).Tabs << 16; }, 0x7FFF, {7}},
      {"LEFTMARGIN=nan", [](auto& o) { return D(o).LeftMargin; }, 0, {0}},
      {"XLEFTMARGIN=2", [](auto& o) { return D(o).LeftMargin; }, 0, {}},
      {"RIGHTMARGIN=0.25", [](auto& o) { return D(o).RightMargin; }, 360, {1}},
      {"LEFTMARGINFIRST=.5", [](auto& o) { return D(o).FirstLineLeftMargin; }, 720, {2}},
      {"Above=Single", [](auto& o) { return D(o).ParagraphSpacingBefore; }, 0, {3}},
      {"Below=double", [](auto& o) { return D(o).ParagraphSpacingAfter; }, 2, {4}},
      {"InterLine=1.5", [](auto& o) { return D(o).LineSpacing; }, 1, {5}},
      {"InterLine=DOUBLE", [](auto& o) { return D(o).LineSpacing; }, 2, {5}},
      {"Justify=weird", [](auto& o) { return D(o).JustifyMode; }, 0, {8}},
      {"Justify=right", [](auto& o) { return D(o).JustifyMode; }, 1, {8}},
      {"Justify=Justify", [](auto& o) { return D(o).JustifyMode; }, 2, {8}},
      {"Justify=FULL", [](auto& o) { return D(o).JustifyMode; }, 2, {8}},
      {"Justify=center", [](auto& o) { return D(o).JustifyMode; }, 3, {8}},
      {"Justify=none", [](auto& o) { return D(o).JustifyMode; }, 4, {8}},
      {"TabInterval=0.5", [](auto& o) { return D(o).Tab[0] | D(o).Tabs << 16; }, 720, {7}},
      {"ShiftLeftOffset='-0.25in'", [](auto& o) { return o.shift_left_offset; },
       static_cast<uint32_t>(-360), {15}},
      {"ShiftRightOffset=1", [](auto& o) { return o.shift_right_offset; }, 1440, {16}},
      {"ShiftLeftPercent=12.9", [](auto& o) { return o.shift_left_percent; }, 12, {17}},
      {"ShiftRightPercent=-3.5", [](auto& o) { return o.shift_right_percent; },
       static_cast<uint32_t>(-3), {18}},
      // Past 32 bits: held at the nearest end, as margins are, never wrapped.
      {"ShiftRightOffset=2000000", [](auto& o) { return o.shift_right_offset; }, 0x7FFFFFFFu, {16}},
      {"ShiftLeftOffset=-2000000", [](auto& o) { return o.shift_left_offset; }, 0x80000000u, {15}},
      {"ShiftLeftPercent=5e9", [](auto& o) { return o.shift_left_percent; }, 0x7FFFFFFFu, {17}},
  };
  for (const KeyCase& c : cases) {
    auto out = Parse(c.text);
    EXPECT_EQ(c.field(*out), c.value) << c.text;
    // The whole marker list is compared, so a key that also marks a neighbour fails here.
    // XLEFTMARGIN must leave the list empty, because a key inside a longer word does not count.
    EXPECT_EQ(Markers(*out, 0), c.markers) << c.text;
  }
}

// Each key stores its value, turns on its mode bit in Flags2, and records that bit in flags2_set
// and the opposing mode in flags2_clear. LEFTMARGINOFFSET sets 0x0004 and clears 0x0008; the
// percent key does the reverse. The right margin keys also clear 0x0400. A right percent of zero
// or less becomes 100, while a negative left percent becomes 0.
TEST(ParagraphString, MarginModeKeys) {
  struct Case {
    const char* text;
    uint16_t offset_or_percent;  // the value field the key writes
    int field;                   // 0 LM offset, 1 LM percent, 2 first offset, 3 first percent, 4 RM offset, 5 RM percent
    uint16_t flags2;
    uint16_t set;
    uint16_t clear;
    std::vector<int> markers;
  } cases[] = {
      {"LEFTMARGINOFFSET=0.5", 720, 0, 0x0004, 0x0004, 0x0008, {10, 11, 12}},
      {"LEFTMARGINPERCENT=50%", 50, 1, 0x0008, 0x0008, 0x0004, {10, 11, 12}},
      {"FirstLeftMarginOffset=1", 1440, 2, 0x0010, 0x0010, 0x0020, {10, 11, 14}},
      {"FirstLineLeftMarginOffset=1", 1440, 2, 0x0010, 0x0010, 0x0020, {10, 11, 14}},
      {"FirstLineLeftMarginPercent=30", 30, 3, 0x0020, 0x0020, 0x0010, {10, 11, 14}},
      {"FirstLeftMarginPercent=30 FirstLeftMarginOffset=1", 1440, 2, 0x0010, 0x0010, 0x0020,
       {10, 11, 14}},
      {"RightMarginOffset=2", 2880, 4, 0x0040, 0x0040, 0x0480, {10, 11, 13}},
      {"RightMarginPercent=0", 100, 5, 0x0080, 0x0080, 0x0440, {10, 11, 13}},
      {"RightMarginPercent=75", 75, 5, 0x0080, 0x0080, 0x0440, {10, 11, 13}},
      // Outside the field's range: held at its nearest end, not wrapped.
      {"LEFTMARGINPERCENT=-5", 0, 1, 0x0008, 0x0008, 0x0004, {10, 11, 12}},
      {"FirstLineLeftMarginPercent=70000", 0xFFFF, 3, 0x0020, 0x0020, 0x0010, {10, 11, 14}},
      {"RightMarginOffset=-1", 0, 4, 0x0040, 0x0040, 0x0480, {10, 11, 13}},
      {"RightMarginPercent=-20", 100, 5, 0x0080, 0x0080, 0x0440, {10, 11, 13}},
  };
  for (const auto& c : cases) {
    auto out = Parse(c.text);
    const CDPABDEFEXT& d = D(*out);
    // The order must match the numbering of Case::field, which indexes this array.
    const uint16_t fields[] = {d.LeftMarginOffset, d.LeftMarginPercent, d.FirstLineLeftMarginOffset,
                               d.FirstLineLeftMarginPercent, d.RightMarginOffset, d.RightMarginPercent};
    EXPECT_EQ(fields[c.field], c.offset_or_percent) << c.text;
    EXPECT_EQ(d.Flags2, c.flags2) << c.text;
    EXPECT_EQ(out->flags2_set, c.set) << c.text;
    EXPECT_EQ(out->flags2_clear, c.clear) << c.text;
    EXPECT_EQ(Markers(*out, 0), c.markers) << c.text;
  }
  // Both left keys: the percent, read later, wins in the definition.
  auto both = Parse("LEFTMARGINOFFSET=1 LEFTMARGINPERCENT=20");
  EXPECT_EQ(D(*both).Flags2, 0x0008);
  // The masks accumulate where the definition's mode is replaced, so both keys stay visible here:
  // 0x0004 | 0x0008 = 0x000C.
  EXPECT_EQ(both->flags2_set, 0x000C);
}

TEST(ParagraphString, TabLists) {
  struct Case {
    const char* text;
    uint16_t count;
    // Only the stops listed are compared; an empty list checks the count and types alone.
    std::vector<int16_t> stops;
    // Two bits per stop, the first stop lowest: L or no letter is 0, R is 1, D is 2, C is 3. For
    // L, R, D that is 0 | 1 << 2 | 2 << 4 = 0x24.
    uint32_t types;
  } cases[] = {
      {"Tabs='L1in, R3.5in, D5in'", 3, {1440, 5040, 7200}, 0x24},
      {"Tabs=\"C1;2\"", 2, {1440, 2880}, 0x3},
      {"Tabs=''", 0, {0}, 0},
      {"Tabs='1in x'", 1, {1440}, 0},
      {"Tabs=x", 0, {}, 0},
      {"Tabs='L,2'", 1, {0}, 0},   // a separator right after the letter ends the list
      {"Tabs=.5,r1", 2, {720, 1440}, 0x4},
  };
  for (const auto& c : cases) {
    auto out = Parse(c.text);
    const CDPABDEFEXT& d = D(*out);
    EXPECT_EQ(d.Tabs, c.count) << c.text;
    for (size_t i = 0; i < c.stops.size(); ++i) EXPECT_EQ(d.Tab[i], c.stops[i]) << c.text << " " << i;
    EXPECT_EQ(uint32_t{d.TabTypes}, c.types) << c.text;
    // The key's presence sets marker 6 even when no stop could be read, as with Tabs=x.
    EXPECT_EQ(Markers(*out, 0), std::vector<int>{6}) << c.text;
  }
  std::string many = "Tabs='";
  // 25 stops are offered and 20 are kept. The last one kept is R20, at 20 * 1440 = 28800, which
  // still fits the signed 16-bit field.
  for (int i = 1; i <= 25; ++i) many += "R" + std::to_string(i) + ",";
  many += "'";
  auto out = Parse(many.c_str());
  EXPECT_EQ(D(*out).Tabs, 20);
  EXPECT_EQ(D(*out).Tab[19], 20 * 1440);
  // R is 1 in each of the sixteen two-bit slots, which gives 0x55555555; stops 17 to 20 have no
  // slot.
  EXPECT_EQ(uint32_t{D(*out).TabTypes}, 0x55555555u);
  // The types word holds 16 stops: later centre stops do not turn into
  // types of the first ones.
  std::string centred = "Tabs='";
  // Sixteen left stops leave the types word at 0. If the types of C17 and C18 wrapped round to the
  // first two slots, the word would read 0xF.
  for (int i = 1; i <= 16; ++i) centred += "L" + std::to_string(i) + ",";
  centred += "C17,C18'";
  auto late = Parse(centred.c_str());
  EXPECT_EQ(D(*late).Tabs, 18);
  EXPECT_EQ(uint32_t{D(*late).TabTypes}, 0u);
  // Tab types are ORed into what the caller's definition holds.
  auto kept = Block();
  kept->definitions[0].TabTypes = 0x100;
  ParseParagraphStrings("Tabs=R1", nullptr, kept.get());
  EXPECT_EQ(uint32_t{kept->definitions[0].TabTypes}, 0x101u);
}

// A bare word goes into the definition and sets marker 9, a + word goes into the set mask with
// marker 10, and a - word into the clear mask with marker 11. LM_OFFSET and RM_PERCENT also clear
// their opposite mode, which adds marker 11. Words match in any case but only as whole words,
// except NO_FLAGS, which is found even inside xno_flagsx, zeroes the definition's flags and sets
// marker 9. Text in another key's quotes is searched too, as Above='HIDE_EDIT' shows.
TEST(ParagraphString, FlagWords) {
  struct Case {
    const char* text;
    // These three are the definition's own words; the six masks below are fields of the output
    // block.
    uint16_t flags, flags2;
    uint32_t flags3;
    uint16_t set, clear, set2, clear2, set3, clear3;
    std::vector<int> markers;
  } cases[] = {
      {"HIDE_READ", 0x0010, 0, 0, 0, 0, 0, 0, 0, 0, {9}},
      {"+HIDE_READ", 0, 0, 0, 0x0010, 0, 0, 0, 0, 0, {10}},
      {"-HIDE_READ HIDE_READ", 0, 0, 0, 0, 0x0010, 0, 0, 0, 0, {11}},
      {"TABLE_FLAGS KEEP_WITH_NEXT", 0x0006, 0, 0, 0, 0, 0, 0, 0, 0, {9}},
      {"HIDE_PREVIEW_READ hide_notes", 0xA000, 0, 0, 0, 0, 0, 0, 0, 0, {9}},
      {"HIDE_WEB RTL", 0, 0x4001, 0, 0, 0, 0, 0, 0, 0, {9}},
      {"SHORTLIST XHIDE_READ HIDE_READX", 0, 0, 0, 0, 0, 0, 0, 0, 0, {}},
      {"HIDE_EMBEDDED +HIDE_MOBILE -LAYER_USES_RM", 0, 0, 1, 0, 0, 0, 0, 2, 4, {9, 10, 11}},
      {"LM_OFFSET", 0, 0x0004, 0, 0, 0, 0, 0x0008, 0, 0, {9, 11}},
      {"+RM_PERCENT", 0, 0, 0, 0, 0, 0x0080, 0x0040, 0, 0, {10, 11}},
      {"-LMF_OFFSET", 0, 0, 0, 0, 0, 0, 0x0010, 0, 0, {11}},
      {"HIDE_READ NO_FLAGS", 0, 0, 0, 0, 0, 0, 0, 0, 0, {9}},
      {"+HIDE_WEB xno_flagsx", 0, 0, 0, 0, 0, 0x0001, 0, 0, 0, {9, 10}},
      {"Above='HIDE_EDIT' PROPAGATE", 0x0028, 0, 0, 0, 0, 0, 0, 0, 0, {3, 9}},
  };
  for (const auto& c : cases) {
    auto out = Parse(c.text);
    const CDPABDEFEXT& d = D(*out);
    EXPECT_EQ(d.Flags, c.flags) << c.text;
    EXPECT_EQ(d.Flags2, c.flags2) << c.text;
    EXPECT_EQ(uint32_t{d.Flags3}, c.flags3) << c.text;
    EXPECT_EQ(out->flags_set, c.set) << c.text;
    EXPECT_EQ(out->flags_clear, c.clear) << c.text;
    EXPECT_EQ(out->flags2_set, c.set2) << c.text;
    EXPECT_EQ(out->flags2_clear, c.clear2) << c.text;
    EXPECT_EQ(out->flags3_set, c.set3) << c.text;
    EXPECT_EQ(out->flags3_clear, c.clear3) << c.text;
    EXPECT_EQ(Markers(*out, 0), c.markers) << c.text;
  }
}

// Words with + combine: 0x004 | 0x002 = 0x006. A bare word stands alone and displaces the + words
// on either side of it. Of two bare words the same one wins in both orders, so position in the
// text does not decide. Words with - go to the clear mask with marker 20, and BULLETS matches
// nothing.
TEST(ParagraphString, ListWords) {
  struct Case {
    const char* text;
    uint32_t set;
    uint32_t clear;
    std::vector<int> markers;
  } cases[] = {
      {"UNCHECKED_LIST", 0x040, 0, {19}},
      {"BULLETS", 0, 0, {}},
      {"NUMBERED_LIST BULLET", 0x004, 0, {19}},
      {"BULLET NUMBERED_LIST", 0x004, 0, {19}},
      {"+NUMBERED_LIST +BULLET", 0x006, 0, {19}},
      {"+BULLET UPPER_ROMAN_LIST", 0x400, 0, {19}},
      {"UPPER_ROMAN_LIST +BULLET", 0x400, 0, {19}},
      {"-BULLET", 0, 0x002, {20}},
      {"-BULLET +SQUARE_LIST -LIST_TYPE", 0x020, 0x003, {19, 20}},
  };
  for (const auto& c : cases) {
    auto out = Parse(c.text);
    EXPECT_EQ(out->list_set[0], c.set) << c.text;
    EXPECT_EQ(out->list_clear[0], c.clear) << c.text;
    EXPECT_EQ(Markers(*out, 0), c.markers) << c.text;
  }
}

TEST(ParagraphString, MatchStringAndSharedMasks) {
  auto out = Block();
  out->flags_set = 0x8000;
  out->shift_left_offset = 77;
  // This bit shows whether parsing the match string starts Flags3 afresh or adds to it.
  out->definitions[1].Flags3 = 0x100;
  ASSERT_EQ(ParseParagraphStrings("LEFTMARGIN=1 +HIDE_READ BULLET",
                                  "LEFTMARGIN=2 +HIDE_COPY ShiftLeftOffset=3 HIDE_EMBEDDED -BULLET",
                                  out.get()),
            0);
  EXPECT_EQ(out->definitions[0].LeftMargin, 1440);
  EXPECT_EQ(out->definitions[1].LeftMargin, 2880);
  EXPECT_EQ(out->flags_set, 0x8000 | 0x0010 | 0x0200);  // accumulated over both strings
  EXPECT_EQ(out->shift_left_offset, 77);                // shifts come from the setting string only
  EXPECT_EQ(uint32_t{out->definitions[1].Flags3}, 0x101u);        // flags 3 is not reset
  // Unlike the flag masks, the list masks are kept per string, so BULLET in one and -BULLET in the
  // other do not meet.
  EXPECT_EQ(out->list_set[0], 0x002u);
  EXPECT_EQ(out->list_clear[1], 0x002u);
  EXPECT_EQ(Markers(*out, 0), (std::vector<int>{0, 10, 19}));
  // Marker 15 is missing although the match string has ShiftLeftOffset: the key is ignored there,
  // not merely left unstored.
  EXPECT_EQ(Markers(*out, 1), (std::vector<int>{0, 9, 10, 20}));

  // The item's method needs no session and gives the same results as the free function, including
  // 1028 for a null setting.
  KavelRTItem item(nullptr);
  auto through_item = Block();
  EXPECT_EQ(item.ParseParagraphString("Justify=center", "", through_item.get()), 0);
  EXPECT_EQ(through_item->definitions[0].JustifyMode, 3);
  EXPECT_EQ(item.ParseParagraphString(nullptr, "", through_item.get()), 1028);
}

// Seeded random paragraph strings: every one gets a status, and the tab
// count never passes 20.
TEST(ParagraphString, RandomStringsGetAStatus) {
  // Keys, flag words, quotes, separators and extreme numbers are joined without spaces unless one
  // is drawn, so keys meet values that overflow, are not numbers or are cut off by a stray quote.
  const char* const tokens[] = {
      "LEFTMARGIN=", "RIGHTMARGIN=", "LEFTMARGINFIRST=", "LEFTMARGINOFFSET=", "LEFTMARGINPERCENT=",
      "FirstLeftMarginOffset=", "FirstLineLeftMarginPercent=", "RightMarginOffset=",
      "RightMarginPercent=", "Above=", "Below=", "InterLine=", "TabInterval=", "Tabs=", "Justify=",
      "ShiftLeftOffset=", "ShiftRightPercent=", "HIDE_READ", "+HIDE_WEB", "-RTL", "LM_OFFSET",
      "+RM_PERCENT", "BULLET", "-NUMBERED_LIST", "NO_FLAGS", "'", "\"", "|", "~", " ", ",", ";",
      "L", "R", "C", "D", ".", "-", "+", "1e308", "nan", "inf", "99999999999", "1.5in", "double",
  };
  // A constant seed and a plain modulo give the same strings on each platform; the standard
  // distributions may differ between libraries.
  std::mt19937 rng(4110);
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  for (int i = 0; i < 100000; ++i) {
    std::string texts[2];
    for (std::string& text : texts) {
      const size_t pieces = pick(12);
      for (size_t p = 0; p < pieces; ++p) {
        if (pick(5) == 0) {
          // Bytes 1 to 255 only: a zero would end the string early, since it is passed as a C
          // string.
          text += static_cast<char>(1 + pick(255));
        } else {
          text += tokens[pick(std::size(tokens))];
        }
      }
    }
    auto out = Block();
    // Every third round passes a null match string, so both forms of the call are covered.
    ASSERT_EQ(ParseParagraphStrings(texts[0].c_str(), i % 3 ? texts[1].c_str() : nullptr, out.get()), 0);
    ASSERT_LE(out->definitions[0].Tabs, 20) << texts[0];
    ASSERT_LE(out->definitions[1].Tabs, 20) << texts[1];
  }
}

}  // namespace
