// Element properties written back as property text, and read again.
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tests/richtext/construct/construct_test_util.h"
#include "tests/support/fixtures.h"
#include "richtext/model/action_context.h"
#include "session/client_preference.h"

namespace constructtest {
namespace {

using testsupport::FixtureComposite;

// Formats table, tab, HTML attribute, graphic and layer records as property text and compares it
// with the expected strings, or reads it back and checks that nothing was lost. An Out owns the
// buffer that a formatter appends to through a PropertyText. A flags array of kPropertyFlagCount
// entries goes along and marks what has been written, so separate outputs need a fresh array, and
// sharing one suppresses repeats. ExpectRoundTrip goes from record to text, to record and to text
// again, for tables built here and for stored ones.
struct Out {
  char text[4096] = "";
  // The result points into this object, so the Out must stay alive and in place while a formatter
  // uses it.
  PropertyText Text() { return {text, sizeof text}; }
};

// Numbers are stored low byte first, so flags of 0x0241 become 0x41, 0x02 at bytes 4 and 5. Mind
// the order: the table colour comes first in the parameters, but the body colour comes first in
// the record, at 24 against 28.
std::vector<uint8_t> Extension(uint32_t flags, uint8_t display, uint32_t table_colour, uint32_t body_colour) {
  std::vector<uint8_t> r(44, 0);
  r[0] = 0xFB;
  r[1] = 0xFF;
  r[2] = 44;
  for (int i = 0; i < 4; ++i) {
    r[4 + i] = uint8_t(flags >> (8 * i));
    r[24 + i] = uint8_t(body_colour >> (8 * i));
    r[28 + i] = uint8_t(table_colour >> (8 * i));
  }
  r[18] = display;
  r[32] = 1;
  return r;
}

// The code picks the property, with 29 standing for the whole set, and value_only drops the name
// and the equals sign. A caller that passes written keeps the marks from one call to the next;
// otherwise they start at zero.
std::string Table(const std::vector<uint8_t>& r, uint16_t code, int value_only = 0, uint32_t* written = nullptr) {
  Out out;
  uint32_t flags[kPropertyFlagCount] = {};
  FormatTableProperties(r.data(), uint32_t(r.size()), out.Text(), code, written ? written : flags, value_only);
  return out.text;
}

TEST(PropertyText, TableExtension) {
  const auto tabbed = Extension(0x0241, 4, 0xFFFFFF, 0x123456);
  // The low byte of a colour is red: 0x123456 gives 0x56, 0x34, 0x12, which is rgb(86,52,18).
  // White comes out in the # form instead.
  EXPECT_EQ(Table(tabbed, 29),
            "TableWidth=FIT_TO_WINDOW RowDisplay=TABBED TabSide=BOTTOM TableBodyColor=rgb(86,52,18) "
            "TableColor=#ffffff ");
  EXPECT_EQ(Table(tabbed, 1, 1), "TABBED");
  EXPECT_EQ(Table(Extension(0x0001, 3, 0, 0), 29),
            "TableWidth=FIT_WITH_MARGINS RowDisplay=ANIMATED Transition=ONCE TableBodyColor=rgb(0,0,0) "
            "TableColor=rgb(0,0,0) ");
  // The display byte is 5 in both records; the extra flag 0x80 is what turns PROGRAMMABLE into
  // PROGRAMMABLE_TABBED.
  EXPECT_EQ(Table(Extension(0x0088, 5, 0, 0), 1), "RowDisplay=PROGRAMMABLE_TABBED ");
  EXPECT_EQ(Table(Extension(0x0008, 5, 0, 0), 1), "RowDisplay=PROGRAMMABLE ");
  EXPECT_EQ(Table(Extension(0, 0, 0, 0), 5), "CellBorderColor=RGB0,0,0 ") << "black only when asked alone";
  EXPECT_EQ(Table(Extension(0x0004, 0, 0, 0), 11), "BorderEffects=DROP_SHADOW ");
  EXPECT_EQ(Table(Extension(0, 0, 0, 0), 11, 1), "NONE");
  // The same array goes through both calls, so the marks of the first one leave the second with
  // nothing to write.
  uint32_t written[kPropertyFlagCount] = {};
  Table(Extension(0, 2, 0, 0), 29, 0, written);
  EXPECT_EQ(written[3], 1u) << "an animated display writes the transition too";
  EXPECT_EQ(Table(Extension(0, 0, 0, 0), 29, 0, written), "") << "each property once";
}

TEST(PropertyText, BasicTable) {
  // The flags word goes into the last two bytes, low byte first: 0x6F80 is stored as 0x80, 0x6F.
  auto basic = [](uint16_t flags, uint16_t code) {
    const uint8_t r[14] = {163, 14, 0, 0, 40, 0, 60, 0, 0, 0, 0, 0, uint8_t(flags), uint8_t(flags >> 8)};
    Out out;
    uint32_t written[kPropertyFlagCount] = {};
    FormatBasicTableProperties(r, sizeof r, out.Text(), code, written, 0);
    return std::string(out.text);
  };
  EXPECT_EQ(basic(0x6F80, 6), "TableColorStyle=Solid ");
  EXPECT_EQ(basic(0x0800, 6), "TableColorStyle=Alternating_Rows ");
  // No cell border style appears in this full text, whereas code 4 asked alone, below, answers
  // SOLID for flags of 0. A GROOVE border is written in the full text too.
  EXPECT_EQ(basic(0x0002, 29), "TableWidth=FIXED RowDisplay=BASIC TableColorStyle=NONE CellBorderColor=RGB0,0,0 ");
  EXPECT_EQ(basic(0x0005, 29),
            "TableWidth=FIT_WITH_MARGINS RowDisplay=BASIC TableColorStyle=NONE CellBorderStyle=GROOVE "
            "CellBorderColor=RGB0,0,0 ");
  EXPECT_EQ(basic(0, 4), "CellBorderStyle=SOLID ");
}

class TabText : public GatewayTest {};

TEST_F(TabText, ThreePairs) {
  UseRecords(CdStream::TextParagraphs({"x"}));
  rtbackend_info* backend = item_->Backend;
  backend->FaceTable[backend->FaceCount] = {5, 0, "Arial"};
  // The new face goes in at the old count, and the count is raised afterwards so that the entry
  // lies within the table. Its id, 5, is the face number given to MakeFontId below.
  ++backend->FaceCount;
  uint16_t red = 0;
  uint32_t rgb = 0;
  ASSERT_EQ(ParseColor("Red", kClientPreferenceNotes, &red, &rgb, nullptr), 0);
  // Bytes 14 and 15 hold 0x02D0, which is 720 twips; at 1440 to the inch that is the TabIndent of
  // 0.50. The 1 at byte 12 gives TabsEqual=Yes.
  uint8_t tabs[62] = {0x5C, 0xFF, 62, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0xD0, 0x02};
  tabs[40] = 14;
  const uint32_t font = MakeFontId(5, 1, uint8_t(red), 12);
  std::memcpy(tabs + 48, &font, 4);
  tabs[56] = 1;
  tabs[58] = 0xFF;
  Out out;
  uint32_t written[kPropertyFlagCount] = {};
  FormatTabProperties(tabs, sizeof tabs, item_.get(), out.Text(), 29, written, 0);
  EXPECT_STREQ(out.text, "TabIndent=\"0.50\" TabsEqual=Yes TabFont='Bold #ff0000 12pt Arial' ");
  // A 48-byte tab record has no font, whatever its word at 40 says.
  Out short_out;
  // A second array is needed, because the first has the tab properties marked as written and would
  // leave this text empty.
  uint32_t none[kPropertyFlagCount] = {};
  FormatTabProperties(tabs, 48, item_.get(), short_out.Text(), 29, none, 0);
  EXPECT_STREQ(short_out.text, "TabIndent=\"0.50\" TabsEqual=Yes ");
  // Read back into a fresh record, then written again: the same text.
  uint8_t fresh[62] = {0x5C, 0xFF, 62};
  fresh[40] = 14;
  auto context = std::make_unique<rtaction_info>();
  context->chunk = Chunk("Everything");
  ASSERT_EQ(ParseTableProperties(&session_, context.get(), 0xFF5C, fresh, sizeof fresh, out.text, 1), 0);
  Out again;
  uint32_t again_written[kPropertyFlagCount] = {};
  FormatTabProperties(fresh, sizeof fresh, item_.get(), again.Text(), 29, again_written, 0);
  // The font reader takes the size after the #rrggbb colour: the tab font
  // comes back whole.
  EXPECT_STREQ(again.text, "TabIndent=\"0.50\" TabsEqual=Yes TabFont='Bold #ff0000 12pt Arial' ");
}

TEST(PropertyText, RowCycleAndHtmlAttributes) {
  // Bytes 2 and 3 hold 0x05DC, which is 1500 milliseconds.
  const uint8_t cycle[14] = {225, 14, 0xDC, 0x05};
  Out out;
  uint32_t written[kPropertyFlagCount] = {};
  FormatRowCycleProperty(cycle, sizeof cycle, out.Text(), 29, written, 0);
  EXPECT_STREQ(out.text, "RowCycleMilliseconds=1500 ");

  // The texts follow the 26-byte header with nothing between them, and the length words from byte
  // 4 on say where each ends. Here 3 and 4 split "bigit's" into "big" and "it's".
  std::vector<uint8_t> html(26, 0);
  html[0] = 0x7A;
  html[1] = 0xFF;
  const std::string texts = "bigit's";
  html[6] = 3;   // class
  html[12] = 4;  // other
  html.insert(html.end(), texts.begin(), texts.end());
  html[2] = uint8_t(html.size());
  Out all;
  uint32_t flags[kPropertyFlagCount] = {};
  FormatHTMLAttributeProperties(html.data(), uint32_t(html.size()), all.Text(), "Table", 29, 19, 29, flags, 0);
  EXPECT_STREQ(all.text, "TableHTMLClass='big' TableHTMLOther=\"it's\" ");
  // The marks start at 19, one for each length word from byte 4: the class length at byte 6 gives
  // 20, and the other length at byte 12 gives 23.
  EXPECT_EQ(flags[20] + flags[23], 2u);
  Out again;
  FormatHTMLAttributeProperties(html.data(), uint32_t(html.size()), again.Text(), "Table", 29, 19, 29, flags, 0);
  EXPECT_STREQ(again.text, "") << "nothing once one of the six is written";
  Out one;
  uint32_t fresh[kPropertyFlagCount] = {};
  FormatHTMLAttributeProperties(html.data(), uint32_t(html.size()), one.Text(), "Section", 11, 11, 17, fresh, 0);
  // An attribute asked for by its own code is written even when empty, whereas the full text above
  // leaves empty ones out.
  EXPECT_STREQ(one.text, "SectionHTMLId='' ");
  // A value with an apostrophe is one key when read back.
  std::vector<uint8_t> record(26 + 64, 0);
  record[0] = 0x7A;
  record[1] = 0xFF;
  record[2] = 26;
  ASSERT_EQ(ParseHTMLAttributeProperties(nullptr, record.data(), "Table", all.text), 1);
  EXPECT_EQ(std::string(record.begin() + 26, record.begin() + 33), "bigit's");
  // Lengths that run past the record are cut at its end.
  html[14] = 200;
  Out cut;
  uint32_t cut_flags[kPropertyFlagCount] = {};
  FormatHTMLAttributeProperties(html.data(), uint32_t(html.size()), cut.Text(), "Table", 24, 19, 29, cut_flags, 1);
  EXPECT_STREQ(cut.text, "");
}

// The length goes into the single byte 4, so the text may have at most 255 characters. The length
// word at byte 2 stays 0; callers pass the size separately.
std::vector<uint8_t> AltTextRecord(const std::string& alt) {
  std::vector<uint8_t> record(12, 0);
  record[0] = 0xCA;
  record[1] = 0xFF;
  record[4] = uint8_t(alt.size());
  record.insert(record.end(), alt.begin(), alt.end());
  return record;
}

TEST(PropertyText, GraphicsLayersAndMaps) {
  const std::string alt = "it's \"a\" |b|";
  const std::vector<uint8_t> record = AltTextRecord(alt);
  Out out;
  uint32_t flags[kPropertyFlagCount] = {};
  FormatAltTextProperty(record.data(), uint32_t(record.size()), out.Text(), 17, flags);
  // The text holds an apostrophe, double quotes and bars, so the tilde is the one delimiter left
  // that does not occur in it.
  EXPECT_EQ(std::string(out.text), "AltText=~" + alt + "~ ");

  cdrecord_info rule{};
  // With 0x4 at byte 4 the width of 100 is a percentage. The height, 0x05A0 at byte 10, is 1440
  // twips, which makes 1.0 inch.
  uint8_t rule_bytes[16] = {0xC9, 0xFF, 16, 0, 0x4, 0, 0, 0, 100, 0, 0xA0, 0x05, 0xFF, 0xFF, 0xFF, 0xFF};
  rule.record_type = 0xFFC9;
  rule.record_length = 16;
  rule.data = rule_bytes;
  Out rule_out;
  uint32_t rule_flags[kPropertyFlagCount] = {};
  FormatGraphicProperties(&rule, rule_out.Text(), 12, rule_flags);
  EXPECT_STREQ(rule_out.text, "Width='100%' Height='1.0' ");

  cdrecord_info area{};
  uint8_t area_bytes[30] = {0xF5, 0xFF, 30, 0, 0, 0, 0, 0, 2, 0, 3, 0};
  area.record_type = 0xFFF5;
  area.record_length = 30;
  area.data = area_bytes;
  Out area_out;
  // The shape must be added behind text that is already there, not written over it.
  std::strcpy(area_out.text, "Before ");
  FormatHotspotShape(&area, area_out.Text(), 8);
  EXPECT_STREQ(area_out.text, "Before Shape=circle TabIndex=3 ");

  uint8_t position[72] = {107, 72, 2, 0, 5, 0, 0, 0};
  // The 2880 twips come out as 2.000000in; the 1 in the first field of left below makes that
  // length auto.
  const CSSLength top{0, 2880, 1, 0};
  std::memcpy(position + 8, &top, sizeof top);
  const CSSLength left{0x1, 0, 0, 0};
  std::memcpy(position + 20, &left, sizeof left);
  Out layer;
  uint32_t layer_flags[kPropertyFlagCount] = {};
  FormatLayerPosition(position, sizeof position, layer.Text(), 17, layer_flags);
  EXPECT_STREQ(layer.text, "ZIndex=5 Scheme=relative BrowserLeftOffset=0 BrowserRightOffset=0 Top='2.000000in' "
                           "Left='auto' ");
}

// A value comes back whole through the option reader, in whatever form it
// needs; a value that no form carries is refused, never written cut.
TEST(PropertyText, ValuesReadBackWhole) {
  // A value can be enclosed in an apostrophe, a double quote, a bar or a tilde that it does not
  // contain. With all four inside it can still go bare, as a'b"c|d~e does, but not with a space in
  // it or a delimiter in front, which is why a'b"c|d~e f and ~a'b"c|d are refused.
  const struct {
    std::string value;
    bool carried;
  } cases[] = {
      {"plain words", true},          {"it's", true},        {"it's \"a\" |b|", true},
      {"'\"|~", false},                {"a'b\"c|d~e", true},   {"a'b\"c|d~e f", false},
      {"~a'b\"c|d", false},            {"'lead \"|~", false}, {"", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::vector<uint8_t> record = AltTextRecord(c.value);
    Out out;
    uint32_t flags[kPropertyFlagCount] = {};
    const int status = FormatAltTextProperty(record.data(), uint32_t(record.size()), out.Text(), 17, flags);
    char value[kOptionValueMax + 1] = "";
    if (!c.carried) {
      EXPECT_NE(status, 0);
      // A refusal must leave no part of the pair behind, not even its name.
      EXPECT_STREQ(out.text, "");
      continue;
    }
    EXPECT_EQ(status, 0);
    ASSERT_EQ(GetOptionValue(out.text, "AltText=", value), 1) << out.text;
    EXPECT_EQ(std::string(value), c.value) << out.text;
  }
  // The name of an image map too.
  cdrecord_info map{};
  std::vector<uint8_t> bytes(34, 0);
  const std::string name = "Bob's map";
  // The name's length is kept at byte 8, and the name itself follows the 34-byte header.
  bytes[8] = uint8_t(name.size());
  bytes.insert(bytes.end(), name.begin(), name.end());
  map.record_type = 0xFFF4;
  map.record_length = uint32_t(bytes.size());
  map.data = bytes.data();
  Out out;
  EXPECT_EQ(FormatMapName(&map, out.Text(), 0), 0);
  char value[kOptionValueMax + 1] = "";
  ASSERT_EQ(GetOptionValue(out.text, "MapName=", value), 1);
  EXPECT_EQ(std::string(value), name);
}

// A text without room for a pair leaves the pair out whole and says so.
TEST(PropertyText, APairWithoutRoomIsLeftOutWhole) {
  std::vector<uint8_t> html(26, 0);
  html[0] = 0x7A;
  html[1] = 0xFF;
  const std::string id = "first", style = std::string(40, 's');
  html[4] = uint8_t(id.size());
  html[8] = uint8_t(style.size());
  html.insert(html.end(), id.begin(), id.end());
  html.insert(html.end(), style.begin(), style.end());
  // The id pair takes 20 characters. The style pair needs 16 for its name and opening quote, 40
  // for the value and 2 to close, 58 in all, but only 27 remain beside the terminator.
  char text[48] = "";
  bool full = false;
  uint32_t flags[kPropertyFlagCount] = {};
  FormatHTMLAttributeProperties(html.data(), uint32_t(html.size()), PropertyText{text, sizeof text, &full}, "Table",
                                29, 19, 29, flags, 0);
  EXPECT_STREQ(text, "TableHTMLId='first' ");
  EXPECT_TRUE(full);
}

// Tables as the property text describes them, then that text read into a
// copy of the record and into a fresh one: the text comes out the same.
void ExpectRoundTrip(const uint8_t* record, uint32_t length, uint16_t signature) {
  std::string first;
  auto format = [&](const uint8_t* r, uint32_t n) {
    Out out;
    uint32_t flags[kPropertyFlagCount] = {};
    if (signature == 0xFFFB) FormatTableProperties(r, n, out.Text(), 29, flags, 0);
    else if (signature == 0xFF5C) FormatTabProperties(r, n, nullptr, out.Text(), 29, flags, 0);
    else FormatBasicTableProperties(r, n, out.Text(), 29, flags, 0);
    return std::string(out.text);
  };
  first = format(record, length);
  std::vector<uint8_t> copy(record, record + length);
  // The parser gets 4096 bytes of room beyond the record, while the copy is formatted with the
  // original length so that the padding is not taken for record content.
  copy.resize(length + 4096);
  ASSERT_EQ(ParseTableProperties(nullptr, nullptr, signature, copy.data(), uint32_t(copy.size()), first.c_str(), 0), 0);
  EXPECT_EQ(format(copy.data(), length), first);
  // The rebuild from an empty record is checked for 0xFFFB alone; the other signatures are done
  // after the update of the copy.
  if (signature != 0xFFFB) return;
  std::vector<uint8_t> fresh(44 + 4096, 0);
  fresh[0] = 0xFB;
  fresh[1] = 0xFF;
  fresh[2] = 44;
  EXPECT_EQ(ParseTableProperties(nullptr, nullptr, signature, fresh.data(), uint32_t(fresh.size()), first.c_str(), 1), 0);
  EXPECT_EQ(format(fresh.data(), 44), first) << "the text carries every property";
}

TEST_F(TabText, TablesBuiltHereRoundTrip) {
  const char* options[] = {"RowDisplay=TABBED_PROGRAMMABLE TabSide=Right TableColor=#123456",
                           "RowDisplay=ANIMATED Transition=CONTINUALLY TableBodyColor=Blue BorderEffects=DROP_SHADOW",
                           "TableWidth=FIT_TO_WINDOW CellBorderColor=Green TabIndent=0.3 TabsEqual=No",
                           "RowDisplay=PROGRAMMABLE TableColorStyle=SOLID"};
  for (const char* o : options) {
    SCOPED_TRACE(o);
    // The paragraph and the layout are set up again for each option string, before the table is
    // appended.
    UseRecords(CdStream::TextParagraphs({"x"}));
    Layout(2, 2880);
    ASSERT_EQ(AppendTable(2, 1, o), 0);
    for (const Bytes& r : StoredRecords()) {
      const uint16_t s = Sig(r);
      if (s == 0xFFFB || s == 0xFF5C || s == 163) ExpectRoundTrip(r.data(), uint32_t(r.size()), s);
    }
  }
}

TEST(PropertyTextFixtures, EveryStoredTableRoundTrips) {
  TARNO_REQUIRE_FIXTURES();
  size_t extensions = 0, others = 0;
  for (const FixtureComposite& value : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    for (const auto& [offset, length] : testsupport::RecordSpans(value.records)) {
      const uint8_t* r = value.records.data() + offset;
      const uint16_t s = r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0];
      // (Stored tab fonts of 0 points come back as 10 points, as the reader
      // makes them.)
      if (s != 0xFFFB && s != 163 && s != 207) continue;
      SCOPED_TRACE(value.note->folder);
      // Records of signature 207 go in as 163, which sends them through the basic table formatter
      // and gives the parser that signature.
      ExpectRoundTrip(r, length, s == 207 ? 163 : s);
      (s == 0xFFFB ? extensions : others) += 1;
    }
  }
  std::cout << "table extension records: " << extensions << ", begin and tab records: " << others << "\n";
  // Without this check the test would pass if the fixtures held no extension record and the loop
  // compared nothing.
  EXPECT_GT(extensions, 0u);
}

}  // namespace
}  // namespace constructtest

TEST(HasCSSProperty, TheNameFollowedByAColonWhereADeclarationCanStart) {
  // Letter case does not matter, and spaces may stand before the colon or after a semicolon. The
  // name without a colon does not count, so "table-layout" alone gives 0, as do a null style, a
  // null name and an empty name.
  struct Case {
    const char* style;
    const char* name;
    int expected;
  } cases[] = {
      {"border-color:red", "color", 0},
      {"color : red", "color", 1},
      {"xcolor:red;color:blue", "color", 1},
      {"width:100%", "WIDTH", 1},
      {"max-width:10px", "width", 0},
      {"border-collapse:collapse", "border", 0},  // only the first occurrence decides
      {"a:b; border:none", "border", 1},
      {"table-layout", "table-layout", 0},
      {"", "width", 0},
      {"width:1px", "", 0},
      {nullptr, "width", 0},
      {"width:1px", nullptr, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.style ? k.style : "(null)");
    EXPECT_EQ(HasCSSProperty(k.style, k.name), k.expected);
  }
}
