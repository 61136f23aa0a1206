// The attributes of a cell's start tag: widths, colours, borders, alignment.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "platform/item.h"
#include "render/elements/table_internal.h"
#include "session/session.h"
#include "tests/render/elements/table_driver.h"

namespace {

using namespace tabletest;
using testsupport::ColourValue;
using testsupport::RenderHarness;

// The start tag of the n-th cell (from 0) of the output.
std::string CellTag(const std::string& output, size_t n) {
  // Walks from tag to tag and keeps the earlier of the next td and th. A match that is really the
  // start of thead is replaced by npos, which as the largest size_t loses to any real position.
  // Nested cells count too, in the order their tags are written.
  size_t at = std::string::npos, from = 0;
  for (size_t i = 0; i <= n; ++i) {
    const size_t td = output.find("<td", from), th = output.find("<th", from);
    at = std::min(td, th == output.find("<thead", from) ? std::string::npos : th);
    // With fewer than n + 1 cells the result is empty, so a search for expected text in it fails,
    // but a check that text is absent would pass.
    if (at == std::string::npos) return "";
    from = at + 3;
  }
  return output.substr(at, output.find('>', at) - at + 1);
}

TEST(CellAttributes, Widths) {
  struct Case {
    const char* name;
    Table table;
    // Counts the cell tags in the output, not the entries of table.cells; the two differ once a
    // cell is hidden by a span.
    size_t cell;
    const char* expected;
  };
  // 2880 twips are 2 inches or 192 pixels, and the left border of 1 brings the width down to 191.
  Table fixed = Grid(1, 1, 2880);
  fixed.cells[0].record.border_widths = 0x0001;  // left border 1
  // Four equal columns give 25% each; the flag set below switches from pixels to percentages.
  Table fit = Grid(1, 4, 7200);
  fit.begin.flags = 0x0001;
  Table spanned = Grid(2, 2, 1440);
  // Cells are stored row by row, so with two columns index 2 is row 1, column 0. It is marked as
  // hidden, and cell 3 takes over the range from 0 to 2880 twips, which is 192 pixels.
  spanned.cells[2].record.flags = 2 | 0x04;  // row 1, column 0 under the column span
  spanned.cells[3].record.left = 0;
  spanned.cells[3].record.right = 2880;
  spanned.cells[3].record.column_span = 2;
  const Case cases[] = {
      {"fixed less its left border", fixed, 0, "<td width='191'"},
      {"fit to window", fit, 0, "<td width='25%'"},
      {"column span over two columns", spanned, 2, " width='192'"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RenderHarness h;
    const TableRun run = RenderTables(h, Stream(k.table));
    EXPECT_NE(CellTag(run.output, k.cell).find(k.expected), std::string::npos) << run.output;
  }
  // The span's cell is written once, at the place of the cell it hides.
  RenderHarness h;
  const TableRun run = RenderTables(h, Stream(spanned));
  // Four cells are stored but only three are written, so the spanning cell is the third tag, index
  // 2.
  EXPECT_EQ(Count(run.output, "<td"), 3u) << run.output;
  EXPECT_NE(CellTag(run.output, 2).find(" colspan='2'"), std::string::npos) << run.output;
}

TEST(CellAttributes, BackgroundColours) {
  struct Case {
    const char* name;
    std::string options;
    std::vector<Bytes> content;
    uint8_t flags;
    uint16_t palette;
    // The quotes matter: a colour from the palette index is written in single quotes and one from
    // a colour record in double quotes, so the text also tells which source was used.
    const char* expected;
  };
  // The first member selects the kind of colour and the other three are its red, green and blue.
  // In the light grey case below, the values 1, 2, 3 leave no trace in the output.
  const ColourValue white{1, 255, 255, 255}, black{1, 0, 0, 0}, transparent{4, 0, 0, 0};
  // In the gradient cases bgcolor is a single colour standing in for the gradient, and it is the
  // end that contrasts with the text: black under white text, white under black text.
  const Case cases[] = {
      {"palette index 2", "", {}, 2, 2, " bgcolor='#ff0000'"},
      {"cell colour", "", {testsupport::CellColourRecord({1, 0x12, 0x34, 0x56})}, 2, 0, " bgcolor=\"#123456\""},
      {"transparent on a document without paper colour", "", {testsupport::CellColourRecord(transparent)}, 2, 0,
       " bgcolor=\"#ffffff\""},
      {"light grey", "", {testsupport::CellColourRecord({8, 1, 2, 3})}, 2, 0, " bgcolor=\"#f0f0f0\""},
      {"gradient whose text reads better on the end colour", "CSS3=gradient",
       {testsupport::CellGradientRecord(white, black), testsupport::TextColourRecord(white)}, 2 | 0x10, 0,
       " bgcolor=\"#000000\""},
      {"gradient whose text reads better on the start colour", "CSS3=gradient",
       {testsupport::CellGradientRecord(white, black), testsupport::TextColourRecord(black)}, 2 | 0x10, 0,
       " bgcolor=\"#ffffff\""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Table t = Grid(1, 1);
    t.cells[0].record.flags = k.flags;
    t.cells[0].record.background = k.palette;
    // The text colour record comes after the gradient in the cell's content, so the choice of
    // colour has to look beyond the gradient record itself.
    t.cells[0].content = k.content;
    RenderHarness h;
    const TableRun run = RenderTables(h, Stream(t), {"HTML", k.options});
    EXPECT_NE(CellTag(run.output, 0).find(k.expected), std::string::npos) << run.output;
  }
  Table t = Grid(1, 1);
  t.cells[0].record.flags = 2 | 0x10;
  t.cells[0].content = {testsupport::CellGradientRecord(white, black), testsupport::TextColourRecord(white)};
  RenderHarness h;
  const TableRun run = RenderTables(h, Stream(t), {"HTML", "CSS3=gradient"});
  // The style repeats the choice made for bgcolor: the gradient runs from white to black, and
  // white text makes the plain background black.
  EXPECT_NE(run.output.find("background:linear-gradient(to bottom, rgb(255,255,255), rgb(0,0,0)); "
                            "background-color:rgb(0,0,0);"),
            std::string::npos)
      << run.output;
}

TEST(CellAttributes, ATransparentCellTakesThePaperColourTheNoteHoldsAtEachRun) {
  Table t = Grid(2, 1);
  for (Cell& cell : t.cells) cell.content = {testsupport::CellColourRecord({4, 0, 0, 0})};
  RenderHarness h;
  // The records are set once and rendered twice; only the item $PaperColor changes in between, so
  // a colour kept from the first run would fail the second.
  h.SetRecords(Stream(t));
  for (const uint16_t index : {2, 5}) {
    ASSERT_EQ(plat::ItemSetNumber(h.item().Handle, "$PaperColor", index), 0);
    // The packed value has red in its lowest byte, so 0x0000FF would print as #ff0000.
    const uint32_t packed = PaletteColor(index);
    char expected[32];
    std::snprintf(expected, sizeof expected, " bgcolor=\"#%02x%02x%02x\"", packed & 0xFF, (packed >> 8) & 0xFF,
                  (packed >> 16) & 0xFF);
    const TableRun run = RunTables(h.Prepare({"HTML", ""}));
    // Both rows are checked, as the colour has to hold for later cells as well as for the first.
    for (size_t cell = 0; cell < 2; ++cell)
      EXPECT_NE(CellTag(run.output, cell).find(expected), std::string::npos) << index << ": " << run.output;
  }
}

TEST(CellAttributes, AlternatingRowsTakeTheFirstColourOnOddRows) {
  Table t = Grid(4, 1);
  t.begin.flags = 0x0800;
  t.pre.colour1 = 0x0000FF;  // red
  t.pre.colour2 = 0xFF0000;  // blue
  RenderHarness h;
  const TableRun run = RenderTables(h, Stream(t));
  // Rows are counted from 1 here: the first and third take colour1, the second and fourth colour2.
  const char* expected[] = {"#0000ff", "#ff0000", "#0000ff", "#ff0000"};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_NE(CellTag(run.output, i).find(expected[i]), std::string::npos) << i << run.output;
}

TEST(CellAttributes, BorderClassesInTheCSSBorderMode) {
  Table t = Grid(1, 1);
  // Left 2, right 0, top 1, bottom 1: the key is top, right, bottom, left.
  t.cells[0].record.border_widths = uint16_t(2 | (0 << 4) | (1 << 8) | (1 << 12));
  RenderHarness h;
  h.SetRecords(Stream(t));
  const std::string page = h.Render({"HTML", "CSSBorders=Yes"}).output;
  // The widths pack to 0x1102, read from the lowest digit as left 2, right 0, top 1, bottom 1. Put
  // in the order top, right, bottom, left this gives 1012.
  EXPECT_NE(CellTag(page, 0).find(" class='brdr1012'"), std::string::npos) << page;
  EXPECT_NE(page.find("th.brdr1012, td.brdr1012 {border-top:1px solid black; border-left:2px solid black; "
                      "border-right:none; border-bottom: 1px solid black}\n"),
            std::string::npos)
      << page;

  h.SetRecords(Stream(t));
  TableRun run;
  render_info* c = h.Prepare({"HTML", "CSSBorders=Yes MoveStylesInline=Yes"});
  // The class table is filled by hand after Prepare. The entry that matches comes second, so
  // taking the first one without comparing keys would give the wrong style.
  std::strcpy(c->BorderClassKeys[0], "1111");
  std::strcpy(c->BorderClassKeys[1], "1012");
  c->BorderClassTexts[0] = KavelAllocateString(&h.session(), __LINE__, __FILE__, "border:1px solid;", 0);
  c->BorderClassTexts[1] = KavelAllocateString(&h.session(), __LINE__, __FILE__, "border-top:1px solid;", 0);
  // The count has to cover both entries, or the second would not be part of the table.
  c->BorderClassCount = 2;
  run = RunTables(c);
  EXPECT_EQ(CellTag(run.output, 0).find("brdr"), std::string::npos) << run.output;
  // The stored text names no colour, unlike the rule in the page's head, so finding it shows that
  // the declarations came from the table.
  EXPECT_NE(CellTag(run.output, 0).find("border-top:1px solid;"), std::string::npos) << run.output;
}

// The keys of the border classes that the cells of the output name.
std::vector<std::string> NamedBorderClasses(const std::string& output) {
  // Takes the four characters after the mark as the key, one digit for each side. Keys are kept in
  // output order and repeated if several cells share a class.
  std::vector<std::string> keys;
  const std::string mark = " class='brdr";
  for (size_t at = output.find(mark); at != std::string::npos; at = output.find(mark, at + 1))
    keys.push_back(output.substr(at + mark.size(), 4));
  return keys;
}

// A cell of the CSS-border mode never names a class whose rule the head
// lacks: past the head's twenty classes, and inline, the cell carries the
// declarations in its style instead.
TEST(CellAttributes, EveryBorderClassACellNamesHasItsRuleInTheHead) {
  // The pair of i % 8 and i / 8 is different for each i, so 22 cells need 22 classes, two more
  // than the head holds.
  Table t = Grid(1, 22, 400);
  // 22 combinations: left and right 2 (so that no neighbour changes a
  // width), top i % 8, bottom i / 8.
  for (int i = 0; i < 22; ++i)
    t.cells[size_t(i)].record.border_widths = uint16_t(2 | (2 << 4) | ((i % 8) << 8) | ((i / 8) << 12));
  RenderHarness h;
  h.SetRecords(Stream(t));
  const std::string page = h.Render({"HTML", "CSSBorders=Yes"}).output;
  const std::vector<std::string> keys = NamedBorderClasses(page);
  // No two cells share a key, so 20 keys mean that 20 cells name a class and two do not.
  EXPECT_EQ(keys.size(), 20u) << page;
  // Each key is looked up with its full selector, because the key alone would also be found in the
  // cell's own class attribute.
  for (const std::string& key : keys)
    EXPECT_NE(page.find("th.brdr" + key + ", td.brdr" + key + " {"), std::string::npos) << key << "\n" << page;
  // The two combinations past the twentieth: top 4 and 5, bottom 2.
  EXPECT_NE(CellTag(page, 20).find("border-top:4px solid black; border-left:2px solid black; "
                                   "border-right: 2px solid black; border-bottom: 2px solid black;"),
            std::string::npos)
      << page;
  // For i = 21 the top is 21 % 8 = 5 and the bottom 21 / 8 = 2; the style carries these widths and
  // no class is named.
  EXPECT_EQ(CellTag(page, 21).find("brdr"), std::string::npos) << page;
  EXPECT_NE(CellTag(page, 21).find("border-top:5px solid black;"), std::string::npos) << page;

  // Inline, the cell's own declarations, and neither a class nor a rule.
  t = Grid(1, 2);
  t.cells[0].record.border_widths = uint16_t(2 | (0 << 4) | (1 << 8) | (1 << 12));
  RenderHarness g;
  g.SetRecords(Stream(t));
  const std::string inline_page = g.Render({"HTML", "CSSBorders=Yes MoveStylesInline=Yes"}).output;
  // The whole page is searched, so a rule left in the head without a cell using it would also be
  // found.
  EXPECT_EQ(inline_page.find("brdr"), std::string::npos) << inline_page;
  EXPECT_NE(CellTag(inline_page, 0).find("border-top:1px solid black; border-left:2px solid black; "
                                         "border-right:none; border-bottom: 1px solid black;"),
            std::string::npos)
      << inline_page;
  // A brace would mean that a complete rule, with its selector, had been copied into the style
  // attribute.
  EXPECT_EQ(CellTag(inline_page, 0).find('{'), std::string::npos) << inline_page;
}

TEST(CellAttributes, VerticalAlignmentOnlyWhereTheFlagsDifferFromTheRowsFirstCell) {
  Table t = Grid(1, 3);
  // The first cell is the standard for its row: the second has the same flags and needs no valign,
  // while the third, with 0x80 in place of 0x20, differs and gets one.
  t.cells[0].record.flags = 2 | 0x20;
  t.cells[1].record.flags = 2 | 0x20;
  t.cells[2].record.flags = 2 | 0x80;
  RenderHarness h;
  const TableRun run = RenderTables(h, Stream(t));
  EXPECT_EQ(CellTag(run.output, 0).find("valign"), std::string::npos) << run.output;
  // The first cell still states its alignment, but in its style and not as a valign attribute.
  EXPECT_NE(CellTag(run.output, 0).find("vertical-align:middle;"), std::string::npos) << run.output;
  EXPECT_EQ(CellTag(run.output, 1).find("valign"), std::string::npos) << run.output;
  EXPECT_NE(CellTag(run.output, 2).find(" valign='bottom'"), std::string::npos) << run.output;
}

TEST(CellAttributes, KeysOfTheCellsExtraAttributesSuppressTheirAttributes) {
  Table t = Grid(1, 2);
  // The second cell is used because its flags differ from those of the row's first cell. Without
  // the valign key it would therefore get a valign attribute, and the check below would have
  // something to catch.
  t.cells[1].record.background = 2;
  t.cells[1].record.flags = 2 | 0x20;
  t.cells[1].content = {testsupport::CellHtmlAttributesRecord(
      {"", "", "", "", "width=10 bgcolor=red valign=top", ""})};
  RenderHarness h;
  const TableRun run = RenderTables(h, Stream(t));
  const std::string tag = CellTag(run.output, 1);
  // The cell's own attributes are given without quotes, so a quoted form can only come from the
  // renderer. For bgcolor both kinds of quote are checked, as both occur.
  EXPECT_EQ(tag.find(" width='"), std::string::npos) << tag;
  EXPECT_EQ(tag.find(" bgcolor='"), std::string::npos) << tag;
  EXPECT_EQ(tag.find(" bgcolor=\""), std::string::npos) << tag;
  EXPECT_EQ(tag.find(" valign='"), std::string::npos) << tag;
}

TEST(CellAttributes, MinimumRowHeightAndVersion4Spacing) {
  Table t = Grid(1, 1);
  // 1440 twips are one inch, so the row gets a minimum height of 96 pixels.
  t.pre.min_row_height = 1440;
  t.begin.horizontal_spacing = 144;
  t.begin.vertical_spacing = 72;
  RenderHarness h;
  const TableRun run = RenderTables(h, Stream(t));
  EXPECT_NE(run.output.find("<tr style='min-height:96px'>"), std::string::npos) << run.output;
  // The padding lists the vertical value first: 72 / 1440 is 0.05 inch and 144 / 1440 is 0.1 inch.
  // The cell's height is 5 pixels below the row's 96.
  EXPECT_NE(CellTag(run.output, 0).find("padding: 0.0500in 0.1000in; height:91px;"), std::string::npos)
      << run.output;
}

// The cell's records are read wherever they stand in its content: its
// first paragraph definition only before its HTML attributes, its colour
// also after them, and none from a table nested in it.
TEST(CellAttributes, ACellsRecordsAreReadWhereTheyStandInItsContent) {
  testsupport::ParagraphDefinition right;
  right.justification = 1;
  const Bytes definition = testsupport::PabDefinitionRecord(right);
  const Bytes attributes = testsupport::CellHtmlAttributesRecord({"own", "", "", "", "", ""});
  const Bytes colour = testsupport::CellColourRecord({1, 0x12, 0x34, 0x56});
  // The nested cell holds the same definition and colour as the other cases, so either one would
  // show in the outer tag if the search went into the nested table.
  Table inner = Grid(1, 1);
  inner.nested = true;
  inner.cells[0].content = {definition, colour};
  CdStream nested;
  AddTable(nested, inner);
  // All records of the nested table are joined into one run of bytes, so that it can stand as a
  // single entry in a cell's content.
  const Bytes nested_table(nested.Records().begin(), nested.Records().end());
  struct Case {
    const char* name;
    std::vector<Bytes> content;
    // Text that the outer cell's start tag must contain, and text that it must not.
    std::vector<const char*> present, absent;
  };
  const Case cases[] = {
      {"definition before the attributes", {definition, attributes}, {" align='right'", " id=\"own\""}, {}},
      {"definition after the attributes", {attributes, definition}, {" id=\"own\""}, {" align="}},
      {"colour after the attributes", {attributes, colour}, {" bgcolor=\"#123456\"", " id=\"own\""}, {}},
      {"a nested table's records", {nested_table}, {}, {" align=", " bgcolor="}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Table t = Grid(1, 1);
    t.cells[0].content = k.content;
    RenderHarness h;
    const TableRun run = RenderTables(h, Stream(t));
    // The outer cell's tag is written before its content, so index 0 is the outer cell in the
    // nested case too.
    const std::string tag = CellTag(run.output, 0);
    for (const char* text : k.present) EXPECT_NE(tag.find(text), std::string::npos) << text << ": " << run.output;
    for (const char* text : k.absent) EXPECT_EQ(tag.find(text), std::string::npos) << text << ": " << run.output;
  }
}

// Each table's cells carry the padding of their own table's spacing, also
// the cells of the enclosing table that come after a nested table, whether
// the nested table has its pre-table group or begins right after its cell.
TEST(CellAttributes, CellsOfNestedTablesTakeTheirOwnTablesPadding) {
  Table inner = Grid(1, 1);
  inner.nested = true;
  // 288 twips are 0.2 inch and the vertical spacing is 0, so this padding cannot be confused with
  // the outer table's 0.05 and 0.1 inch.
  inner.begin.horizontal_spacing = 288;
  inner.begin.vertical_spacing = 0;
  CdStream grouped;
  AddTable(grouped, inner);
  // Built by hand from begin, cell and end records only, so nothing announces the nested table
  // before its begin record.
  CdStream bare;
  testsupport::TableBegin begin = inner.begin;
  begin.nested = true;
  bare.Add(testsupport::TableBeginRecord(begin));
  testsupport::TableCell cell = inner.cells[0].record;
  cell.nested = true;
  bare.Add(testsupport::TableCellRecord(cell));
  bare.Add(testsupport::TableEndRecord(true));
  const char* outer_padding = "padding: 0.0500in 0.1000in;";
  const char* inner_padding = "padding: 0.0000in 0.2000in;";
  // In order of output: the first outer cell, the second, which holds the nested table, the nested
  // cell, and the third outer cell. The last shows that the outer spacing is back in force once
  // the nested table has ended.
  const char* expected[] = {outer_padding, outer_padding, inner_padding, outer_padding};
  for (const CdStream* nested : {&grouped, &bare}) {
    SCOPED_TRACE(nested == &grouped ? "with its pre-table group" : "right after its cell");
    Table outer = Grid(1, 3);
    outer.begin.horizontal_spacing = 144;
    outer.begin.vertical_spacing = 72;
    // The nested table goes into the middle cell so that outer cells are written both before and
    // after it.
    outer.cells[1].content = {Bytes(nested->Records().begin(), nested->Records().end())};
    RenderHarness h;
    const TableRun run = RenderTables(h, Stream(outer));
    for (size_t i = 0; i < 4; ++i)
      EXPECT_NE(CellTag(run.output, i).find(expected[i]), std::string::npos) << i << ": " << run.output;
  }

  // Without spacing no cell says a padding (outside a book).
  RenderHarness g;
  const TableRun plain = RenderTables(g, Stream(Grid(1, 2)));
  EXPECT_EQ(plain.output.find("padding"), std::string::npos) << plain.output;
}

}  // namespace

namespace {

TEST(CellAttributes, ATransparentCellOfANestedTableTakesTheEnclosingCellsColour) {
  Table inner = Grid(1, 1);
  inner.nested = true;
  // Transparent without a paper colour gives white in a table that stands alone, so red in the
  // output can only come from the enclosing cell.
  inner.cells[0].content = {testsupport::CellColourRecord({4, 0, 0, 0})};
  CdStream nested;
  AddTable(nested, inner);
  Table outer = Grid(1, 1);
  outer.cells[0].record.background = 2;  // red
  outer.cells[0].content = {Bytes(nested.Records().begin(), nested.Records().end())};
  RenderHarness h;
  const TableRun run = RenderTables(h, Stream(outer));
  EXPECT_NE(CellTag(run.output, 0).find(" bgcolor='#ff0000'"), std::string::npos) << run.output;
  // The double quotes show that this attribute was formed from the nested cell's colour record,
  // while the outer cell's comes from its palette index.
  EXPECT_NE(CellTag(run.output, 1).find(" bgcolor=\"#ff0000\""), std::string::npos) << run.output;
  // Two end tags confirm that the nested table was rendered as a table of its own and that both
  // were closed.
  EXPECT_EQ(Count(run.output, "</table>"), 2u) << run.output;
}

}  // namespace

// A cell's own style text is written inside a quoted attribute: what would
// end the attribute or begin markup or a character reference is escaped.
TEST(CellAttributes, TheCellsOwnStyleIsEscapedInItsAttribute) {
  Table t = Grid(1, 1);
  // The style is the third text of the record. It holds the three kinds of character at issue: an
  // ampersand, double quotes and a less-than sign.
  t.cells[0].content = {testsupport::CellHtmlAttributesRecord(
      {"", "", "background:url(a.gif?x=1&y=2);font-family:\"A<B\"", "", "", ""})};
  RenderHarness h;
  const TableRun run = RenderTables(h, Stream(t));
  const std::string tag = CellTag(run.output, 0);
  EXPECT_NE(tag.find("url(a.gif?x=1&amp;y=2)"), std::string::npos) << tag;
  EXPECT_NE(tag.find("&quot;A&lt;B&quot;"), std::string::npos) << tag;
  // After escaping, y follows the semicolon of &amp;, so "&y" can be found only if the ampersand
  // was also written unescaped.
  EXPECT_EQ(tag.find("&y"), std::string::npos) << tag;
}
