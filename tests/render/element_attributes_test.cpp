// The HTML attributes record as attributes, border records as CSS and the
// offsets of records in their stored segment.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "platform/odsconv.h"
#include "render/render_parts.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_render.h"
#include "tests/support/render_harness.h"

namespace {

using testsupport::Bytes;
using testsupport::CdStream;
using testsupport::HtmlAttributes;
using testsupport::RenderHarness;

// Builds attribute and border records from plain fields, passes their bytes to the writers and
// compares the text that comes back. Context prepares a render context over a one-record body;
// Write and Border take that context, so a test can set Flavour or CSS3Features on it between the
// two steps. Write empties the main output first and reads it back afterwards, while Border
// returns the writer's string directly. Ids already written stay in the context from one Write to
// the next, so repeating an id within a test changes the result.
class AttributeWriters : public ::testing::Test {
 protected:
  render_info* Context(const std::string& options = "") {
    h_.SetRecords(CdStream{testsupport::TextRecord("x")});
    return h_.Prepare({"HTML", options});
  }
  // The record in host layout (the same bytes on this platform).
  std::string Write(render_info* c, const HtmlAttributes& a, char* extra = nullptr,
                    std::string* style = nullptr) {
    const Bytes record = testsupport::HtmlAttributesRecord(a);
    ResetOutputBuffer(c, kMainOutput, 0);
    EXPECT_EQ(WriteIdNameAttributes(record.data(), c, extra, style), 0);
    return h_.Output();
  }
  std::string Border(render_info* c, const testsupport::Border& b) {
    const Bytes record = testsupport::BorderRecord(b);
    return TableBorderCSS(record.data(), c);
  }
  RenderHarness h_;
};

TEST_F(AttributeWriters, AttributesInTheirOrder) {
  render_info* c = Context();
  // Empty fields leave no attribute at all, not an empty one. The leading blank belongs to the
  // attribute, so the text can follow a tag name directly.
  EXPECT_EQ(Write(c, {"", "", "", "Only a title", "", ""}), " title=\"Only a title\"");
  // The initialiser order is id, class, style, title, extra attributes, name; the written order
  // differs, with the name right after the id.
  EXPECT_EQ(Write(c, {"i", "k", "color:red", "t", "", "n"}),
            " id=\"i\" name=\"n\" class=\"k\" style=\"color:red\" title=\"t\"");
  EXPECT_EQ(Write(c, {"a\"b<", "", "", "", "", ""}), " id=\"a&quot;b&lt;\"");
}

// XHTML 5 has no name on the elements these records describe (pictures,
// areas, links, cells, layers): the id alone is written there; the extra
// attributes get their values quoted.
TEST_F(AttributeWriters, XhtmlWritesNoName) {
  render_info* c = Context();
  c->Flavour = genopt::FlavourXHTML;
  EXPECT_EQ(Write(c, {"i", "", "", "", "", "n"}), " id=\"i\"");
  EXPECT_EQ(Write(c, {"", "", "", "t", "", "n"}), " title=\"t\"");
  // XML takes quoted values only
  EXPECT_EQ(Write(c, {"", "", "", "", "onclick=go() width=5", ""}), " onclick=\"go()\" width=\"5\"");
}

// Names of stored attributes come in any case, as HTML takes them: XHTML
// spells them in lower case, their values as they stand, each name once (the
// first, as HTML keeps it) and every value closed; HTML keeps them as typed.
TEST_F(AttributeWriters, XhtmlWritesStoredNamesInLowerCase) {
  // The same stored text is written twice for each case: as HTML it must come back unchanged after
  // one blank, as XHTML it must equal the second string.
  struct stored_case {
    const char* extra;
    const char* xhtml;
  };
  const stored_case cases[] = {
      {"OnClick=Go() STYLE='Color:Red' Data-X=\"A B\" TITLE=It",
       " onclick=\"Go()\" style='Color:Red' data-x=\"A B\" title=\"It\""},
      {"ONCLICK=a() onclick=b() OnClick='c()'", " onclick=\"a()\""},
      {"ALT=\"open end", " alt=\"open end\""},
      {"WIDTH='5' HEIGHT=\"6", " width='5' height=\"6\""},
  };
  for (const stored_case& k : cases) {
    // Prepared anew in each pass, because the pass before left the flavour at XHTML and the first
    // Write here expects HTML.
    render_info* c = Context();
    EXPECT_EQ(Write(c, {"", "", "", "", k.extra, ""}), std::string(" ") + k.extra);
    c->Flavour = genopt::FlavourXHTML;
    // In the second case the three names differ in case alone, so they count as one and a() wins
    // over b() and c(). Values that came in single quotes keep them; bare ones get double quotes.
    EXPECT_EQ(Write(c, {"", "", "", "", k.extra, ""}), k.xhtml) << k.extra;
  }
}

// Real notes give several areas of one map the same id: a repeated id gets
// a number, one taken already the next, until the run ends.
TEST_F(AttributeWriters, IdsAreUniqueInTheRun) {
  render_info* c = Context();
  const struct {
    const char* id;
    const char* written;
  } cases[] = {{"NormalRect", " id=\"NormalRect\""},   {"NormalRect", " id=\"NormalRect_2\""},
               {"Other", " id=\"Other\""},             {"NormalRect_3", " id=\"NormalRect_3\""},
               {"NormalRect", " id=\"NormalRect_4\""}, {"a<b", " id=\"a&lt;b\""},
               {"a<b", " id=\"a&lt;b_2\""}};
  // The third NormalRect would be numbered 3, but that id was written as it stood one step
  // earlier, so it gets 4. The number follows the escaped id, as in a&lt;b_2.
  for (const auto& k : cases) EXPECT_EQ(Write(c, {k.id, "", "", "", "", ""}), k.written) << k.id;
  // Clears the ids remembered in the context, so NormalRect is free again without a new Prepare.
  FreeWrittenIds(c);
  EXPECT_EQ(Write(c, {"NormalRect", "", "", "", "", ""}), " id=\"NormalRect\"");
}

TEST_F(AttributeWriters, LibraryKeysNeverReachTheOutput) {
  render_info* c = Context();
  EXPECT_EQ(Write(c, {"", "", "", "", "Caption=Sales width=100", ""}), " width=100");
  EXPECT_EQ(Write(c, {"", "", "", "", "src=a.gif TarnoTH=1 border=0", ""}), " border=0");
  // A writable array, since Write takes a char pointer. Text passed this way takes the place of
  // the record's own extra attributes: ignored=1 does not appear. The two blanks left around the
  // removed key shrink to one.
  char extra[] = "TarnoDataTable=Yes  height=5";
  EXPECT_EQ(Write(c, {"", "", "", "", "ignored=1", ""}, extra), " height=5");
  // Extra attributes that were library keys alone leave no blank behind.
  for (const char* keys : {"TarnoTFOOT=Yes", "Caption=Sales TarnoTH=1", " TarnoTFOOT=Yes "}) {
    SCOPED_TRACE(keys);
    EXPECT_EQ(Write(c, {"", "", "", "", keys, ""}), "");
    // A fresh writable copy for each key list, so the call never gets the literal itself.
    std::string copy = keys;
    EXPECT_EQ(Write(c, {"", "", "", "", "ignored=1", ""}, copy.data()), "");
    // The context is shared by all passes, so the flavour is put back; otherwise the next key list
    // would run its first two checks as XHTML.
    const auto flavour = c->Flavour;
    c->Flavour = genopt::FlavourXHTML;
    EXPECT_EQ(Write(c, {"", "", "", "", keys, ""}), "");
    c->Flavour = flavour;
  }
}

TEST_F(AttributeWriters, AutoQuotedExtraAttributes) {
  render_info* c = Context("AutoQuoteHTMLParams=Yes");
  // Stops here if the option was not parsed, since the quoted values below depend on this flag.
  ASSERT_TRUE(c->OptionFlagsC & genopt::AutoQuoteHTMLParams);
  EXPECT_EQ(Write(c, {"", "", "", "", "width=100 height=50", ""}), " width=\"100\" height=\"50\"");
  EXPECT_EQ(Write(c, {"", "", "", "", "alt='x y'", ""}), " alt='x y'");
  EXPECT_EQ(Write(c, {"", "", "", "", "a=b<c", ""}), " a=\"b&lt;c\"");
  EXPECT_EQ(Write(c, {"", "", "", "", "a=it's", ""}), " a=\"it&quot;s\"");
}

TEST_F(AttributeWriters, AStyleTextTakesTheStyle) {
  render_info* c = Context();
  std::string style;
  // With a style string given, the style goes there, already escaped, and no style attribute is
  // written; the caller can then merge it with other declarations.
  EXPECT_EQ(Write(c, {"i", "", "a<b", "", "", ""}, nullptr, &style), " id=\"i\"");
  EXPECT_EQ(style, "a&lt;b");
}

// A style longer than a side buffer reaches the element whole.
TEST_F(AttributeWriters, ALongStyleIsTakenWhole) {
  render_info* c = Context();
  std::string style;
  EXPECT_EQ(Write(c, {"", "", std::string(5000, 's'), "", "", ""}, nullptr, &style), "");
  EXPECT_EQ(style, std::string(5000, 's'));
  c->Flavour = genopt::FlavourXHTML;
  style.clear();
  // The extra attributes carry a style of their own. It must leave them and join the record's
  // style after a semicolon, while width=5 stays behind and is quoted for XHTML. No other part of
  // the input has a q, so finding none proves the move.
  const std::string out = Write(c, {"", "", "a:b", "", "style='" + std::string(5000, 'q') + "' width=5", ""}, nullptr, &style);
  EXPECT_EQ(out.find('q'), std::string::npos);
  EXPECT_NE(out.find(" width=\"5\""), std::string::npos);
  EXPECT_EQ(style, "a:b;" + std::string(5000, 'q'));
}

TEST_F(AttributeWriters, ShortRecordsReadNoFurtherThanTheirLength) {
  render_info* c = Context();
  // The title claims 200 bytes; the record holds 3.
  Bytes record = testsupport::HtmlAttributesRecord({"", "", "", "abc", "", ""});
  // Overwrites the title length after the record is built, so the length in the record's header
  // still tells the truth. Write builds its own record and can't be used for this, hence the
  // direct call below.
  record[10] = 200;
  ResetOutputBuffer(c, kMainOutput, 0);
  EXPECT_EQ(WriteIdNameAttributes(record.data(), c, nullptr, nullptr), 0);
  EXPECT_EQ(h_.Output(), " title=\"abc\"");
}

TEST_F(AttributeWriters, BorderDeclarations) {
  render_info* c = Context();
  // Starts without CSS3, so that a shadow has to be imitated with border widths.
  c->CSS3Features = 0;
  testsupport::Border red;
  red.style = 1;
  red.top = red.left = red.bottom = red.right = 2;
  red.colour_flags = 1;
  red.red = 255;
  // Four equal widths collapse into one value. The colour is written because colour_flags is set;
  // the next border leaves it unset and gets none.
  EXPECT_EQ(Border(c, red), " border-style:solid;border-color:rgb(255,0,0);border-width:2px;");

  testsupport::Border sides;
  sides.style = 2;
  sides.top = sides.bottom = 1;
  // Values run top, right, bottom, left, as CSS orders them. Sides of zero width get the style
  // none.
  EXPECT_EQ(Border(c, sides), " border-style:double none double none;border-width: 1px 0px 1px 0px;");

  testsupport::Border shadow;
  shadow.style = 0;
  shadow.top = shadow.left = shadow.bottom = shadow.right = 1;
  shadow.flags = 1;
  shadow.shadow = 6;
  // Without box-shadow, the right and bottom sides take the shadow's 6px in place of their own
  // 1px, in grey.
  EXPECT_EQ(Border(c, shadow),
            " border-style:inset;border-color:rgb(211,211,211);border-width: 1px 6px 6px 1px;");
  // With CSS3 the shadow becomes a box-shadow and the sides keep their 1px, still written as four
  // values although they are equal.
  c->CSS3Features = genopt::CSS3Box | genopt::CSS3Rgba;
  EXPECT_EQ(Border(c, shadow),
            " border-style:inset;box-shadow: 3px 3px 2px #888888;border-width: 1px 1px 1px 1px;");

  c->CSS3Features = 0;
  testsupport::Border spaced = red;
  spaced.outer[0] = spaced.outer[1] = spaced.outer[2] = spaced.outer[3] = 4;
  spaced.inner[0] = 1;
  spaced.inner[2] = 3;
  // The outer distances become the margin and collapse like the widths; the inner ones differ and
  // are written side by side as padding, 1px on top and 3px at the bottom.
  EXPECT_EQ(Border(c, spaced),
            " border-style:solid;border-color:rgb(255,0,0);border-width:2px;margin:4px;"
            "padding: 1px 0px 3px 0px;");
  testsupport::Border odd = red;
  odd.style = 77;
  // An unknown style number falls back to solid. The first 20 characters are exactly the style
  // declaration with its leading blank.
  EXPECT_EQ(Border(c, odd).substr(0, 20), " border-style:solid;");

  // A null record yields a single blank, not an empty string.
  EXPECT_EQ(TableBorderCSS(nullptr, c), " ");
}

TEST_F(AttributeWriters, CanonicalOffsetsInASegment) {
  h_.SetRecords(CdStream{testsupport::GraphicRecord(), testsupport::TextRecord("abc")});
  h_.Prepare({"HTML", ""});
  const std::vector<cdrecord_info*> records = h_.Records();
  ASSERT_GE(records.size(), 2u);
  rtsegment_info segment{};
  segment.first_record_number = records[0]->record_number;
  // Stored records take an even number of bytes, so an odd length is rounded up: 7 becomes 8 and 8
  // stays 8.
  const uint32_t graphic = (records[0]->record_length + 1) & ~1u;
  const uint32_t text = (records[1]->record_length + 1) & ~1u;
  // The result counts the record asked for as well, so it is the offset just past it, on top of
  // the length OdsLength gives for type 0.
  EXPECT_EQ(RunCanonicalLength(&h_.item(), &segment, records[0]), plat::OdsLength(0) + graphic);
  EXPECT_EQ(RunCanonicalLength(&h_.item(), &segment, records[1]),
            plat::OdsLength(0) + graphic + text);
  // Counting starts at the segment's first record, so with the text record first the graphic drops
  // out of the sum.
  segment.first_record_number = records[1]->record_number;
  EXPECT_EQ(RunCanonicalLength(&h_.item(), &segment, records[1]), plat::OdsLength(0) + text);
}

}  // namespace
