// The document head: paragraph and cell-border classes, hidden paragraphs,
// the base font, the body opening and the fixed scripts; restored named
// styles in paragraphs and font markup.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "html/import/import.h"
#include "platform/item.h"
#include "render/render_parts.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_paragraphs.h"
#include "tests/support/render_harness.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::Bytes;
using testsupport::CdStream;
using testsupport::ParagraphDefinition;
using testsupport::PlainDefinition;
using testsupport::RenderHarness;

// Each of these shorthands returns the bytes of one stored record, so a test body can list a
// document's records in reading order.
Bytes Def(const ParagraphDefinition& d) { return testsupport::PabDefinitionRecord(d); }
Bytes Ref(uint16_t id) { return testsupport::PabReferenceRecord(id); }
Bytes Par() { return testsupport::ParagraphRecord(); }
// Face 1 and colour 0 are the defaults, so a test names only what it varies; the base font tests
// count these faces and colours.
Bytes Text(const std::string& t, uint8_t face = 1, uint8_t colour = 0) {
  testsupport::FontId f;
  f.face = face;
  f.color = colour;
  return testsupport::TextRecord(t, f);
}

bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The head's walks alone, on a prepared context whose buffer holds the style opening.
render_info* WalkClasses(RenderHarness& h, const CdStream& records, const std::string& options = "") {
  // The harness owns the context, so the returned pointer is good only while h lives. The style
  // opening has to be in the buffer before the walk, because WriteStyleClasses closes the block
  // after the last class or takes the opening back out when there is none.
  h.SetRecords(records);
  render_info* c = h.Prepare({"HTML", options});
  AppendOutputString(c, kMainOutput, "<style type=\"text/css\">");
  WriteStyleClasses(c);
  return c;
}

Bytes Cell(uint16_t widths, uint8_t column = 0) {
  testsupport::TableCell cell;
  cell.flags = 2;
  cell.border_widths = widths;
  cell.column = column;
  return testsupport::TableCellRecord(cell);
}

// Border widths as the cell stores them: left, right, top, bottom nibbles.
uint16_t Widths(int top, int right, int bottom, int left) {
  // The arguments run top, right, bottom, left, the order of the digits in a class key, while the
  // nibbles run left, right, top, bottom from the low end. Widths(2, 0, 1, 0) gives 0x1200 and the
  // key 2010. A width must stay within 0 to 15, or it spills into the next side's nibble.
  return static_cast<uint16_t>(left | right << 4 | top << 8 | bottom << 12);
}

// Margins are stored in twips, 1,440 to the inch, and count from 1,440: a left margin of 2,160
// leaves 720, written as 0.50in.
TEST(StyleClasses, EqualDeclarationsShareOneInternedText) {
  RenderHarness h;
  render_info* c = WalkClasses(h, CdStream{Def(PlainDefinition(1, 2160)), Def(PlainDefinition(2, 2160))});
  ASSERT_EQ(c->ParagraphCSSCount, 2);
  EXPECT_EQ(c->InternedTextCount, 1);
  // This compares the pointers, not the characters: both definitions must point at the one
  // interned text. Each still gets a class line of its own.
  EXPECT_EQ(c->ParagraphCSSTexts[0], c->ParagraphCSSTexts[1]);
  EXPECT_STREQ(c->ParagraphCSSTexts[0], "margin-left: 0.50in; ");
  EXPECT_TRUE(Holds(h.Output(), "div.pabid1 {margin-left: 0.50in; }\ndiv.pabid2 {margin-left: 0.50in; }\n</style>"));
}

// The element in the selector follows the definition: flag 0x1000 gives ol, 0x0400 gives ul, and
// otherwise it is div, or p with UsePTags. The p line also sets its top and bottom margins to
// zero.
TEST(StyleClasses, ClassLinesByKind) {
  struct Row {
    ParagraphDefinition definition;
    std::string options;
    std::string line;  // "" when no line is written
  };
  // The last row has a left margin of exactly 1,440 twips, which leaves nothing to declare, so its
  // definition gets no class line at all.
  const std::vector<Row> rows = {
      {PlainDefinition(3, 2160, 0x1000), "", "ol.pabid3 {"},
      {PlainDefinition(4, 2160, 0x0400), "", "ul.pabid4 {"},
      {PlainDefinition(5, 2160), "UsePTags=Yes", "p.pabid5 {margin-left: 0.50in; margin-top: 0em; margin-bottom: 0em; }"},
      {PlainDefinition(6, 2160), "", "div.pabid6 {margin-left: 0.50in; }"},
      {PlainDefinition(7, 1440), "", ""},
  };
  for (const Row& row : rows) {
    RenderHarness h;
    WalkClasses(h, CdStream{Def(row.definition)}, row.options);
    // The empty row looks for the bare class prefix, so a line for any element would fail it.
    if (row.line.empty())
      EXPECT_FALSE(Holds(h.Output(), "pabid")) << h.Output();
    else
      EXPECT_TRUE(Holds(h.Output(), row.line)) << h.Output();
  }
}

// A margin form whose own value is unusable (an offset of 0, a percentage of
// 0 or 100, a first-line percentage equal to the left one) leaves the
// margin to the plain twips fields.
TEST(StyleClasses, UnusableMarginFormsFallBackToTheTwipsFields) {
  // The rows with 0x0140 vary the right offset, those with 0x0180 the right percentage, and those
  // with 0x0020 the first-line percentage. Each group has at least one unusable value and one that
  // takes effect.
  struct Row {
    uint16_t flags2;
    uint16_t right;        // twips
    uint16_t first;        // first-line margin, twips (left margin 1,440)
    uint16_t left_percent;
    uint16_t first_percent;
    uint16_t right_offset;
    uint16_t right_percent;
    const char* declarations;
  };
  // Worked out from the left margin of 1,440: a right margin of 4,320 gives (4320 - 1440) / 1440 =
  // 2.00in, and an offset of 2,880 gives 1.00in instead. A right percentage of 20 becomes 100 - 20
  // = 80%. First-line percentages of 10 and 30 give an indent of 20%, while 10 and 10 fall back to
  // (2880 - 1440) / 1440 = 1.00in.
  const std::vector<Row> rows = {
      {0x0140, 4320, 1440, 0, 0, 0, 0, "width: 2.00in; "},
      {0x0140, 4320, 1440, 0, 0, 2880, 0, "width: 1.00in; "},
      {0x0180, 4320, 1440, 0, 0, 0, 100, "width: 2.00in; "},
      {0x0180, 4320, 1440, 0, 0, 0, 0, "width: 2.00in; "},
      {0x0180, 4320, 1440, 0, 0, 0, 20, "margin-right:80%; "},
      {0x0020, 0, 2880, 10, 10, 0, 0, "text-indent: 1.00in; "},
      {0x0020, 0, 2880, 10, 30, 0, 0, "text-indent:20%; "},
  };
  for (const Row& row : rows) {
    ParagraphDefinition d = PlainDefinition(1, 1440, 0, row.flags2);
    d.length = testsupport::kPabDefinitionFullSize;
    d.right_margin = row.right;
    d.first_line_left_margin = row.first;
    // The order of the words matters: left percentage in word 1, first-line percentage in word 3,
    // then right offset and right percentage in words 4 and 5. Words 0 and 2 stay zero.
    d.extension_words = {0, row.left_percent, 0, row.first_percent, row.right_offset, row.right_percent};
    RenderHarness h;
    render_info* c = WalkClasses(h, CdStream{Def(d)});
    ASSERT_EQ(c->ParagraphCSSCount, 1) << row.flags2;
    // The whole text is compared, so a second declaration next to the expected one, such as a left
    // margin, would also fail.
    EXPECT_STREQ(c->ParagraphCSSTexts[0], row.declarations)
        << std::hex << row.flags2 << std::dec << " R " << row.right << " RO " << row.right_offset
        << " RP " << row.right_percent << " FP " << row.first_percent;
  }
}

TEST(StyleClasses, NoClassRemovesTheStyleOpening) {
  RenderHarness h;
  h.SetRecords(CdStream{Text("a")});
  EXPECT_FALSE(Holds(h.Render({"HTML", ""}).output, "<style"));
  // Text added to the block closes it, also without a class.
  RenderHarness g;
  g.SetRecords(CdStream{Text("a")});
  // The bars delimit the option's value, so the blank inside it does not end it, and they do not
  // reach the page.
  const std::string added = g.Render({"HTML", "AddStyleSheetInfo=|.x {}|"}).output;
  EXPECT_TRUE(Holds(added, "<style type=\"text/css\">.x {}\n</style>")) << added;
}

// Four equal sides collapse into one border declaration; unequal ones are written side by side,
// with none for a width of 0. The stored text has no closing brace, so whatever writes it out must
// add one.
TEST(StyleClasses, CellBorderClasses) {
  RenderHarness h;
  render_info* c = WalkClasses(
      h, CdStream{testsupport::TableBeginRecord(), Cell(Widths(1, 1, 1, 1)), testsupport::TableEndRecord()});
  ASSERT_EQ(c->BorderClassCount, 1);
  EXPECT_STREQ(c->BorderClassKeys[0], "1111");
  EXPECT_STREQ(c->BorderClassTexts[0], "td.brdr1111 {border:1px solid black");

  RenderHarness g;
  c = WalkClasses(g, CdStream{testsupport::TableBeginRecord(), Cell(Widths(2, 0, 1, 0)),
                              testsupport::TableEndRecord()});
  ASSERT_EQ(c->BorderClassCount, 1);
  EXPECT_STREQ(c->BorderClassTexts[0],
               "td.brdr2010 {border-top:2px solid black; border-left:none; border-right:none; "
               "border-bottom: 1px solid black");
}

// Taking i % 6 for the top and i / 6 for the right side gives 21 different pairs, from 0,0 up to
// 2,3 for i = 20. No two cells share a key, so the count stops at 20 because of the limit and not
// because of duplicates.
TEST(StyleClasses, TwentyBorderClassesAtMost) {
  CdStream records{testsupport::TableBeginRecord()};
  for (int i = 0; i < 21; ++i) records.Add(Cell(Widths(i % 6, i / 6, 1, 3)));
  records.Add(testsupport::TableEndRecord());
  RenderHarness h;
  render_info* c = WalkClasses(h, records);
  EXPECT_EQ(c->BorderClassCount, 20);
}

// A key has one hexadecimal digit for each side, so a width of 10 becomes the single character a
// and the key stays four characters long.
TEST(StyleClasses, WideBordersGetKeysOfTheirOwn) {
  // 10,1,1,1 and 1,0,1,1 would both read "1011" as decimal digits.
  RenderHarness h;
  render_info* c = WalkClasses(h, CdStream{testsupport::TableBeginRecord(), Cell(Widths(10, 1, 1, 1)),
                                           Cell(Widths(1, 0, 1, 1), 1), testsupport::TableEndRecord()});
  ASSERT_EQ(c->BorderClassCount, 2);
  EXPECT_STREQ(c->BorderClassKeys[0], "a111");
  EXPECT_STREQ(c->BorderClassKeys[1], "1011");
}

// A paragraph's left margin in a cell counts from that cell's own left edge:
// each column's definition follows its cell, whatever the border mode.
TEST(StyleClasses, CellParagraphMarginsCountFromTheirOwnCell) {
  auto cell = [](uint8_t column, uint16_t left, uint16_t right) {
    testsupport::TableCell record;
    record.column = column;
    record.left = left;
    record.right = right;
    return testsupport::TableCellRecord(record);
  };
  // The first two paragraphs start 40 twips inside their cells (1480 - 1440 and 4360 - 4320),
  // which is 0.03in; the third starts 7920 - 7200 = 720 twips inside, 0.50in. Measured from the
  // first cell's edge, the second would come out at 2.03in.
  const CdStream records{testsupport::TableBeginRecord(), cell(0, 1440, 4320), Def(PlainDefinition(1, 1480)),
                         cell(1, 4320, 7200), Def(PlainDefinition(2, 4360)), cell(2, 7200, 8640),
                         Def(PlainDefinition(3, 7920)), testsupport::TableEndRecord()};
  for (const std::string options : {"", "CSSBorders=Yes", "BrixLinks=Yes"}) {
    RenderHarness h;
    render_info* c = WalkClasses(h, records, options);
    ASSERT_EQ(c->ParagraphCSSCount, 3) << options;
    // The presets of the CSS-border mode trim the texts' last blank.
    EXPECT_EQ(std::string(c->ParagraphCSSTexts[0]).rfind("margin-left: 0.03in;", 0), 0u) << options;
    EXPECT_EQ(std::string(c->ParagraphCSSTexts[1]).rfind("margin-left: 0.03in;", 0), 0u) << options;
    EXPECT_EQ(std::string(c->ParagraphCSSTexts[2]).rfind("margin-left: 0.50in;", 0), 0u) << options;
  }
}

// The formula 1 hides and 0 shows. Flag 0x0800 is set in both cases, so the last check also proves
// that the flag alone hides nothing when the formula's result is 0.
TEST(StyleClasses, HideWhenFormulasHideTheirParagraphs) {
  ParagraphDefinition hidden = PlainDefinition(1, 2160);
  hidden.flags = 0x0800;
  const CdStream records{Def(hidden), testsupport::HideFormulaRecord(1, "1"), Ref(1), Text("a"), Par(),
                         Def(PlainDefinition(2, 2880)), Ref(2), Text("b")};
  RenderHarness h;
  render_info* c = WalkClasses(h, records, "RespectHiddenFormulas=Yes");
  ASSERT_EQ(c->HiddenParagraphCount, 1);
  EXPECT_EQ(c->HiddenParagraphIds[0], 1);
  EXPECT_EQ(IsHiddenParagraphID(c, 1), 1);
  // The blank after the number belongs to the class line, as in "div.pabid1 {", and keeps pabid1
  // from matching a longer number such as pabid10.
  EXPECT_FALSE(Holds(h.Output(), "pabid1 "));

  // A full run must agree with the walk: the hidden paragraph loses its text and its opening tag,
  // and the next one still opens with its own class.
  RenderHarness g;
  g.SetRecords(records);
  const std::string out = g.Render({"HTML", "RespectHiddenFormulas=Yes"}).output;
  EXPECT_TRUE(Holds(out, "<div align='left' class=\"pabid2\">b</div>")) << out;
  EXPECT_FALSE(Holds(out, ">a<")) << out;
  EXPECT_FALSE(Holds(out, "class=\"pabid1\"")) << out;

  // Without the option nothing is hidden; a formula that shows hides nothing.
  RenderHarness k;
  c = WalkClasses(k, records);
  EXPECT_EQ(c->HiddenParagraphCount, 0);
  RenderHarness m;
  c = WalkClasses(m, CdStream{Def(hidden), testsupport::HideFormulaRecord(1, "0"), Ref(1), Text("a")},
                  "RespectHiddenFormulas=Yes");
  EXPECT_EQ(c->HiddenParagraphCount, 0);
}

TEST(StyleClasses, TheParagraphsOfADefinitionHiddenByItsFlagsAreNotCounted) {
  ParagraphDefinition hidden = PlainDefinition(1, 2160);
  hidden.flags = 0x0010;  // hidden when read
  // No new reference stands before the second text, so it still belongs to definition 1 and is
  // hidden too. The hiding lasts beyond the paragraph end, up to the next definition in use, and
  // must not swallow the table that follows.
  const CdStream records{Def(hidden), Ref(1), Text("a", 5), Par(), Text("b", 5),
                         testsupport::TableBeginRecord(), Cell(Widths(1, 1, 1, 1)),
                         Def(PlainDefinition(2, 2880)), Ref(2), Text("c", 6), testsupport::TableEndRecord(),
                         Def(PlainDefinition(3, 3600)), Ref(3), Text("d", 6)};
  RenderHarness h;
  render_info* c = WalkClasses(h, records, "RespectHiddenFormulas=Yes");
  // Face 5 is used only by the two hidden texts and face 6 only by the two visible ones, so the
  // counts show which texts the walk skipped.
  EXPECT_EQ(c->FaceCounts[5], 0);
  EXPECT_EQ(c->FaceCounts[6], 2);
  EXPECT_EQ(c->BorderClassCount, 1);  // the cell after the hidden paragraphs
  EXPECT_EQ(IsHiddenParagraphID(c, 1), 1);
  EXPECT_TRUE(Holds(h.Output(), "pabid2 ")) << h.Output();
  EXPECT_TRUE(Holds(h.Output(), "pabid3 ")) << h.Output();
  EXPECT_FALSE(Holds(h.Output(), "pabid1 ")) << h.Output();

  // The same records without the option: the flag is ignored and both texts in face 5 count again.
  RenderHarness g;
  c = WalkClasses(g, records);
  EXPECT_EQ(c->FaceCounts[5], 2);
  EXPECT_EQ(c->FaceCounts[6], 2);
  EXPECT_EQ(c->BorderClassCount, 1);
}

TEST(StyleClasses, FixtureBodiesWithHideWhenRecordsRender) {
  TARNO_REQUIRE_FIXTURES();
  int bodies = 0;
  for (const testsupport::FixtureComposite& body : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    bool hide_when = false;
    // Looks for the signature word 0xFFBB, stored low byte first.
    for (const auto& [offset, length] : testsupport::RecordSpans(body.records))
      hide_when |= body.records[offset] == 0xBB && body.records[offset + 1] == 0xFF;
    if (!hide_when) continue;
    ++bodies;
    RenderHarness h;
    h.SetComposite(body);
    const testsupport::RenderResult r = h.Render({"HTML", "RespectHiddenFormulas=Yes"});
    EXPECT_EQ(r.status, 0) << body.note->folder;
    EXPECT_LE(h.context()->ListDepth, 49);
  }
  // Without this the test would pass without checking anything if no body held such a record.
  EXPECT_GT(bodies, 0);
}

// ---- the head

Bytes PreTable(uint8_t kind) {
  Bytes body(32, 0);
  // The offset 18 counts from the start of the record; the body begins after the four bytes of
  // signature and length, hence the subtraction.
  body[18 - 4] = kind;
  return testsupport::Record(0xFFFB, body);
}

// A picture in the note's background item becomes the body's background:
// inline as a data URI, or, in a MIME body, stored on the note for its part
// and named by its content ID.
TEST(DocumentHead, TheBackgroundPictureOfTheNote) {
  // The picture follows a text paragraph, so the search has to go past other records to find it.
  CdStream picture = CdStream::TextParagraphs({"a"});
  picture.Add(testsupport::GraphicRecord())
      .Add(testsupport::GifHeader(300))
      .Add(testsupport::ImageSegmentRecord(testsupport::GifData(300)));
  for (const bool mime : {false, true}) {
    RenderHarness h;
    // The third value selects the MIME rendering, the only difference between the two passes.
    render_info* c = h.Prepare({"HTML", "", mime});
    testsupport::TestDatabase db("background.nsf");
    const plat::NOTEID id = db.AddDocument({testsupport::CompositeItem("$BackgroundBody", picture)});
    testsupport::OpenNote note(db.handle(), id);
    std::string url;
    ASSERT_EQ(FindBackgroundImage(&h.session(), note.handle(), 0, c, &url), 1) << mime;
    // Zeroed so that the empty check below also holds if nothing is written into it.
    char stored[64] = {};
    plat::ItemGetText(note.handle(), "$$BackgroundUsed", stored, sizeof stored);
    if (mime) {
      EXPECT_EQ(url, "cid:_background_image");
      // Only the start is compared: a data URI of the whole picture is longer than this buffer.
      EXPECT_EQ(std::string(stored).rfind("data:image/gif;base64,R0lGOD", 0), 0u) << stored;
    } else {
      EXPECT_EQ(url.rfind("data:image/gif;base64,R0lGOD", 0), 0u) << url;
      EXPECT_STREQ(stored, "");
    }
  }
}

// Two cases on either side of the rule: 60 runs out of 60 in face 5 make it the base font, while
// 40 out of 50 leave face 1 in place. When the base font changes, the body rule comes first in the
// style block; when it does not, no such rule is written.
TEST(DocumentHead, BaseFontByCounts) {
  CdStream mostly_five{Def(PlainDefinition(1))};
  for (int i = 0; i < 60; ++i) mostly_five.Add(Text("x", 5));
  RenderHarness h;
  h.SetRecords(mostly_five);
  const std::string out = h.Render({"HTML", ""}).output;
  EXPECT_EQ(h.context()->BaseFont[0], 5);
  EXPECT_TRUE(Holds(out, "<style type=\"text/css\">body {")) << out;

  CdStream mixed{Def(PlainDefinition(1))};
  for (int i = 0; i < 40; ++i) mixed.Add(Text("x", 5));
  for (int i = 0; i < 10; ++i) mixed.Add(Text("x", 1));
  RenderHarness g;
  g.SetRecords(mixed);
  const std::string kept = g.Render({"HTML", ""}).output;
  EXPECT_EQ(g.context()->BaseFont[0], 1);
  EXPECT_TRUE(Holds(kept, "<body style='background-color: #ffffff;'>")) << kept;
  EXPECT_FALSE(Holds(kept, "body {")) << kept;
}

// Colour index 2 is pure red, and enough runs in it move the colour into the style of the body
// tag.
TEST(DocumentHead, BaseColourInTheBodyStyle) {
  CdStream red;
  for (int i = 0; i < 60; ++i) red.Add(Text("x", 1, 2));
  RenderHarness h;
  h.SetRecords(red);
  EXPECT_TRUE(Holds(h.Render({"HTML", ""}).output, "color:#ff0000;'>"));
}

TEST(DocumentHead, PageColour) {
  RenderHarness h;
  h.SetRecords(CdStream{Text("x")});
  // This value is no colour and is refused, so the page colour comes from the note's $PaperColor
  // item, where index 2 is red.
  h.Prepare({"HTML", "bgcolor=<b>"});
  ASSERT_EQ(plat::ItemSetNumber(h.item().Handle, "$PaperColor", 2), 0);
  EXPECT_TRUE(Holds(h.Run().output, "<body style='background-color: #ff0000;'>"));
  h.Prepare({"HTML", "bgcolor=#00ff00"});
  EXPECT_TRUE(Holds(h.Run().output, "<body style='background-color: #00ff00;'>"));
  // The value stands in a single-quoted attribute: an apostrophe would end it.
  for (const char* bad : {"bgcolor=red'onclick='x", "bgcolor=#0'a=1'"}) {
    SCOPED_TRACE(bad);
    h.Prepare({"HTML", bad});
    ASSERT_EQ(plat::ItemSetNumber(h.item().Handle, "$PaperColor", 2), 0);
    const std::string out = h.Run().output;
    EXPECT_TRUE(Holds(out, "<body style='background-color: #ff0000;'>")) << out;
  }
  // Room for #, six digits and the closing null.
  char colour[8];
  PaperColorToHTML(0, colour);
  EXPECT_STREQ(colour, "#ffffff");
}

TEST(DocumentHead, HeadTagThatClosesTheHead) {
  RenderHarness h;
  // The 0xFFAC record and SectionsInCSS would normally bring in the section script, so its absence
  // below is due to the head tag.
  h.SetRecords(CdStream{Text("x"), testsupport::PlainRecord(0xFFAC, 20)});
  const std::string out = h.Render({"HTML", "HeadTag=|<head></head>| SectionsInCSS=Yes"}).output;
  EXPECT_FALSE(Holds(out, "</head>")) << out;
  EXPECT_FALSE(Holds(out, "<script")) << out;
  // The same records without the option get their closing head tag back, so nothing of the earlier
  // run carries over.
  EXPECT_TRUE(Holds(h.Render({"HTML", ""}).output, "</head>"));
}

TEST(DocumentHead, ScriptsLineByLine) {
  RenderHarness h;
  h.SetRecords(CdStream{PreTable(4), testsupport::PlainRecord(0xFFAC, 20), Text("x")});
  // Line breaks are part of the compared texts: a script whose lines ran together could be cut
  // short by a line comment such as the closing //-->. Both functions share one script block,
  // switchTab first.
  const std::string out = h.Render({"HTML", "TabbedTablesInCSS=Yes SectionsInCSS=Yes"}).output;
  EXPECT_TRUE(Holds(out, "ul#tabnav {\nfont: bold 11px verdana, arial, sans-serif;\n")) << out;
  EXPECT_TRUE(Holds(out, "}\n\n#tabnav a {\n"));
  EXPECT_TRUE(Holds(out, "</style>\n\n<script type=\"text/javascript\">\n<!--\nfunction switchTab(numberOfTabs, tbl, i){\n"));
  EXPECT_TRUE(Holds(out, "   document.getElementById('t'+tbl+'link'+f).style.background='#e0e0e0';\n"));
  EXPECT_TRUE(Holds(out, "}\nfunction expandCollapseSection(i){\n if (document.getElementById){\n"));
  EXPECT_TRUE(Holds(out, " }}\n}\n//-->\n</script>\n</head>"));

  // PseudoJavaScript drops the script block but keeps the tab styles, which work without it.
  const std::string pseudo = h.Render({"HTML", "TabbedTablesInCSS=Yes PseudoJavaScript=Yes"}).output;
  EXPECT_TRUE(Holds(pseudo, "ul#tabnav {"));
  EXPECT_FALSE(Holds(pseudo, "<script"));

  // With OpenFormElement a script block is written in spite of PseudoJavaScript, holding the
  // form's own functions and the onload handler, but still not the section function.
  const std::string form = h.Render({"HTML", "PseudoJavaScript=Yes OpenFormElement=Yes SectionsInCSS=Yes"}).output;
  EXPECT_FALSE(Holds(form, "expandCollapseSection"));
  EXPECT_TRUE(Holds(form, "function toEditMode(){"));
  EXPECT_TRUE(Holds(form, "}\nwindow.onload = function(){\nloadRavelmontDesign();\n}\n//-->\n</script>\n"));
}

TEST(DocumentHead, StyleSheetLinksAreStyleSheets) {
  RenderHarness h;
  h.SetRecords(CdStream{Text("x")});
  const std::string out = h.Render({"HTML", "IncludeCSSLink=a.css"}).output;
  // Browsers apply a linked sheet only when rel says stylesheet, so the whole tag is compared.
  EXPECT_TRUE(Holds(out, "<link rel=\"stylesheet\" type=\"text/css\" href=\"a.css\"/>\n")) << out;
}

// Long addresses the host gives for style sheets, scripts and list bullet
// pictures reach the page whole: a cut one would name another file, or
// leave its quote open.
TEST(DocumentHead, LongAddressesOfTheHostAreWrittenWhole) {
  const std::string sheet = "http://styles.example/" + std::string(3000, 's') + ".css";
  const std::string script = "http://scripts.example/" + std::string(3000, 'j') + ".js";
  const std::string bullet = "http://pictures.example/" + std::string(4000, 'b') + ".gif";  // past a class text of 4,095
  RenderHarness h;
  // Flag 0x0400 makes the definition a ul class, which is where the bullet picture's address is
  // written.
  h.SetRecords(CdStream{Def(PlainDefinition(1, 1440, 0x0400)), Ref(1), Text("item")});
  const std::string out = h.Render({"HTML", "IncludeCSSLink=" + sheet + " ExportStylesheet=" + sheet +
                                                " IncludeJavaScript=" + script + " CSSBulletGraphic=" + bullet})
                              .output;
  EXPECT_TRUE(Holds(out, "<link rel=\"stylesheet\" type=\"text/css\" href=\"" + sheet + "\"/>\n"));
  EXPECT_TRUE(Holds(out, "<script type=\"text/javascript\" src=\"" + script + "\"></script>\n"));
  EXPECT_TRUE(Holds(out, "list-style-image: url('" + bullet + "');"));
}

// ---- named styles

css_rule* HandMadeRule(uint16_t pab_id, const char* element, const char* class_name, uint32_t font) {
  // Zeroed memory leaves the next pointers null, so the result is a list of one rule with one
  // selector. The strings are heap copies that can be released along with the rule; a missing
  // element is marked by the constant itself, not a copy.
  auto* rule = static_cast<css_rule*>(std::calloc(1, sizeof(css_rule)));
  auto* selector = static_cast<css_selector*>(std::calloc(1, sizeof(css_selector)));
  selector->element = element ? strdup(element) : kCssNoElement;
  if (class_name) {
    auto* condition = static_cast<css_condition*>(std::calloc(1, sizeof(css_condition)));
    condition->name = strdup("class");
    condition->value = strdup(class_name);
    condition->type = kCssConditionContainsWord;
    selector->conditions = condition;
  }
  rule->selector = selector;
  rule->paragraph_id = pab_id;
  rule->font = font;
  return rule;
}

TEST(NamedStyles, TheSheetHoldsOneRulePerNamedStyleButHiddenOnes) {
  RenderHarness h;
  // The name splits at the dot into the element h2 and the class intro. The second name yields no
  // rule, which is why the list must end after the first.
  h.SetRecords(CdStream{Def(PlainDefinition(1)), testsupport::StyleNameRecord(1, "h2.intro", 0x0C000201),
                        testsupport::StyleNameRecord(1, "[Hidden]"), Ref(1), Text("x")});
  render_info* c = h.Prepare({"HTML", "RestoreCSSRefs=Yes"});
  h.Run();
  ASSERT_NE(c->RestoredStyles, nullptr);
  const css_rule* rule = c->RestoredStyles->element_rules;
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->next, nullptr);
  EXPECT_STREQ(rule->selector->element, "h2");
  ASSERT_NE(rule->selector->conditions, nullptr);
  EXPECT_STREQ(rule->selector->conditions->value, "intro");
  EXPECT_EQ(rule->paragraph_id, 1);
}

TEST(NamedStyles, ARestoredStyleOpensItsElementWithItsClassEscaped) {
  RenderHarness h;
  h.SetRecords(CdStream{Def(PlainDefinition(1)), Ref(1), Text("x"), Par(), Ref(1), Text("y")});
  render_info* c = h.Prepare({"HTML", ""});
  // The sheet has to be attached between Prepare and Run, since the run looks up the paragraph's
  // rule there by its definition number.
  c->RestoredStyles = static_cast<css_stylesheet*>(std::calloc(1, sizeof(css_stylesheet)));
  c->RestoredStyles->element_rules = HandMadeRule(1, "h2", "a\"b", 0);
  const std::string out = h.Run().output;
  // The quote in the class name is escaped so that it cannot end the attribute. The alignment
  // follows the class on the second paragraph only.
  EXPECT_TRUE(Holds(out, "<h2 class=\"a&quot;b\">x</h2><h2 class=\"a&quot;b\" align='left'>y</h2>")) << out;

  // An element name that is no tag name is not written.
  RenderHarness g;
  g.SetRecords(CdStream{Def(PlainDefinition(1)), Ref(1), Text("x")});
  c = g.Prepare({"HTML", ""});
  c->RestoredStyles = static_cast<css_stylesheet*>(std::calloc(1, sizeof(css_stylesheet)));
  // The blank makes this no tag name; written as it stands, the rest would become an attribute of
  // the element.
  c->RestoredStyles->element_rules = HandMadeRule(1, "h2 onclick=x", nullptr, 0);
  const std::string plain = g.Run().output;
  EXPECT_FALSE(Holds(plain, "onclick")) << plain;
}

TEST(NamedStyles, ARestoredStyleFontStandsForTheSpan) {
  RenderHarness h;
  h.SetRecords(CdStream{Text("x")});
  render_info* c = h.Prepare({"HTML", ""});
  // The font is packed low byte first: 0x0C020005 is face 5, attributes 0, colour 2 and size 12,
  // the four bytes compared with LastFont below.
  css_rule* rule = HandMadeRule(1, "p", nullptr, 0x0C020005);
  c->CurrentRestoredStyle = rule;
  // Writing starts at the head of the buffer, so comparing the whole buffer shows exactly what the
  // calls wrote.
  c->MainCursor = c->MainBuffer;
  const uint8_t font[4] = {3, 1, 2, 14};
  // The run's font differs from the style's, yet no markup is written: the style's element already
  // carries the font, and LastFont takes the style's value instead of the run's.
  EXPECT_EQ(WriteFontTags(font, nullptr, nullptr, c, 0, 0, 0, 0), 0);
  EXPECT_STREQ(c->MainBuffer, "");
  const uint8_t restored[4] = {5, 0, 2, 12};
  EXPECT_EQ(std::memcmp(c->LastFont, restored, 4), 0);
  // Without a current style the same call writes its markup. Clearing the pointer also keeps the
  // context from holding the rule after it is deleted below; this test never attached it to a
  // sheet, so it must release it itself.
  c->CurrentRestoredStyle = nullptr;
  EXPECT_EQ(WriteFontTags(font, nullptr, nullptr, c, 0, 0, 0, 0), 0);
  EXPECT_STRNE(c->MainBuffer, "");
  DeleteCssRule(rule);
}

}  // namespace
