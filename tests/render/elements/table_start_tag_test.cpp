// The table's start tag: ids from the pre-table group, widths, the column
// group, direction, the alignment wrapper and the style attribute's quotes.
#include <gtest/gtest.h>

#include "render/elements/table_internal.h"
#include "tests/render/elements/table_driver.h"

namespace {

using namespace tabletest;
using testsupport::HtmlAttributes;
using testsupport::RenderHarness;

// The group's record must feed the table that follows it. The counts would show a second table
// opened for the group itself.
TEST(TableStartTag, APreTableGroupGivesOneTableWithTheGroupsIdClassAndTitle) {
  Table t = Grid(1, 1);
  t.group.push_back(testsupport::HtmlAttributesRecord({"sales", "grid", "", "Sales", "", ""}));
  RenderHarness h;
  const TableRun run = RenderTables(h, Stream(t));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Count(run.output, "<table"), 1u) << run.output;
  EXPECT_NE(run.output.find("<table id='sales' class='grid' title='Sales'"), std::string::npos) << run.output;
  EXPECT_EQ(Count(run.output, "</table>"), 1u);
  EXPECT_EQ(Count(run.output, "<tr"), 1u);
  EXPECT_EQ(Count(run.output, "<td"), 1u);
}

// 1440 units come out as 96px, or 15 units to the pixel. XHTML needs the col elements closed in
// place, HTML leaves them open.
TEST(TableStartTag, ColumnGroupFromTheFirstRowsWidths) {
  RenderHarness h;
  TableRun run = RenderTables(h, Stream(Grid(1, 1, 1440)));
  EXPECT_NE(run.output.find("<colgroup><col style=\"width:96px;\"></colgroup>"), std::string::npos)
      << run.output;
  run = RenderTables(h, Stream(Grid(2, 2, 1440)), {"XHTML", ""});
  EXPECT_NE(run.output.find("<colgroup><col style=\"width:96px;\" /><col style=\"width:96px;\" /></colgroup>"),
            std::string::npos)
      << run.output;
  // A right edge of 0 leaves the only column without a width, and then the whole column group is
  // dropped rather than written with an empty entry.
  Table empty = Grid(1, 1);
  empty.cells[0].record.right = 0;  // no width in column 0
  run = RenderTables(h, Stream(empty));
  EXPECT_EQ(run.output.find("<colgroup>"), std::string::npos) << run.output;
}

// Flag 0x0001 asks for the window's width, so the four equal columns become percentages of 25
// each. A width key in the attributes record takes precedence, and the generated 100% must vanish
// or the tag would carry two widths.
TEST(TableStartTag, FitToWindowWidthUnlessAWidthKeyIsGiven) {
  Table t = Grid(1, 4, 7200);
  t.begin.flags = 0x0001;
  RenderHarness h;
  TableRun run = RenderTables(h, Stream(t));
  EXPECT_NE(run.output.find("width:100%;"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("<col style=\"width:25%;\">"), std::string::npos) << run.output;
  t.group.push_back(testsupport::HtmlAttributesRecord({"", "", "", "", "width=\"50%\"", ""}));
  run = RenderTables(h, Stream(t));
  EXPECT_EQ(run.output.find("100%"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("<table width=\"50%\""), std::string::npos) << run.output;
}

// The first table writes no direction at all, so one ltr in the output, placed after the rtl, must
// belong to the third table. Direction is thus stated only where an earlier table has changed it.
TEST(TableStartTag, ATableAfterARightToLeftTableIsLeftToRight) {
  Table rtl = Grid(1, 1), plain = Grid(1, 1), plain2 = Grid(1, 1);
  rtl.begin.flags = 0x0010;
  CdStream first;
  AddTable(first, plain);
  AddTable(first, rtl);
  AddTable(first, plain2);
  RenderHarness h;
  const TableRun run = RenderTables(h, first);
  EXPECT_EQ(Count(run.output, " dir='rtl'"), 1u) << run.output;
  EXPECT_EQ(Count(run.output, " dir='ltr'"), 1u) << run.output;
  EXPECT_LT(run.output.find(" dir='rtl'"), run.output.find(" dir='ltr'"));
}

// Flag 0x1000 centres and 0x0020 aligns right. For EPUB the centring wrapper uses margins in a
// style instead of the align attribute, and right alignment has no wrapper.
TEST(TableStartTag, AlignmentWrappers) {
  struct Case {
    uint16_t flags;
    bool epub;
    const char* wrapper;  // null: none
  } cases[] = {
      {0x1000, false, "<div align='center'><table"},
      {0x1000, true, "<div style='margin-left:auto;margin-right:auto;width: 94%;'><table"},
      {0x0020, false, "<div align='right'><table"},
      {0x0020, true, nullptr},
      {0x0000, false, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    SCOPED_TRACE(k.epub);
    Table t = Grid(1, 1);
    t.begin.flags = k.flags;
    RenderHarness h;
    h.SetRecords(Stream(t));
    render_info* c = h.Prepare({"HTML", ""});
    if (k.epub) c->OptionFlagsE |= genopt::EPubOutput;
    const TableRun run = RunTables(c);
    if (k.wrapper) {
      // An rfind limited to position 0 is a starts-with test, so nothing may come before the
      // wrapper. The 14 characters compared next are the table's and the wrapper's end tags, 8 and
      // 6 long.
      EXPECT_EQ(run.output.rfind(k.wrapper, 0), 0u) << run.output;
      EXPECT_EQ(run.output.substr(run.output.size() - 14), "</table></div>");
    } else {
      EXPECT_EQ(run.output.find("<div"), std::string::npos) << run.output;
    }
  }
}

// Single quotes are the default. Text that holds a single quote switches the attribute to double
// quotes, and a double quote inside such text is written as an entity. The generated width is
// appended to the record's own style within the same quotes.
TEST(TableStartTag, TheStyleAttributeIsQuotedSoThatItsTextCannotEndIt) {
  struct Case {
    const char* style;
    const char* expected;
  } cases[] = {
      {"color:red", " style='color:red;width:96px;"},
      {"font-family:'Arial'", " style=\"font-family:'Arial';width:96px;"},
      {"font-family:'A\"B'", " style=\"font-family:'A&quot;B';width:96px;"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.style);
    Table t = Grid(1, 1);
    t.group.push_back(testsupport::HtmlAttributesRecord({"", "", k.style, "", "", ""}));
    RenderHarness h;
    const TableRun run = RenderTables(h, Stream(t));
    EXPECT_NE(run.output.find(k.expected), std::string::npos) << run.output;
  }
}

// Each text holds a character that could end its attribute or start a tag: the quotes in id and
// class, the brackets and ampersand in the title. The caption comes from the extra keys, so it
// loses its own quotes first and is escaped after that.
TEST(TableStartTag, DocumentTextOfTheAttributesRecordAndTheCaptionIsEscaped) {
  Table t = Grid(1, 1);
  t.group.push_back(
      testsupport::HtmlAttributesRecord({"a'b", "x\"y", "", "<T&>", "Caption=\"1 < 2\"", ""}));
  RenderHarness h;
  const TableRun run = RenderTables(h, Stream(t));
  EXPECT_NE(run.output.find(" id='a&#39;b' class='x&quot;y' title='&lt;T&amp;&gt;'"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("<caption>1 &lt; 2</caption>"), std::string::npos) << run.output;
}

// The number goes up with each table of the stream, and row and cell ids are built on it: the only
// cell of the second table is tbl2_r1_c1.
TEST(TableStartTag, AutomaticIdsCountTables) {
  CdStream stream;
  AddTable(stream, Grid(1, 1));
  AddTable(stream, Grid(1, 1));
  RenderHarness h;
  const TableRun run = RenderTables(h, stream, {"HTML", "AutoTag=All"});
  EXPECT_NE(run.output.find("<table id='tbl1'"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("<table id='tbl2'"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("<tr id='tbl2_r1'>"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" id='tbl2_r1_c1'"), std::string::npos) << run.output;
}

}  // namespace


namespace {

// EPUB readers take HTML5, which has no cellspacing, cellpadding or valign
// attribute and a border attribute of "1" or "" only: in a book the table
// says the same in CSS.
TEST(TableStartTag, EpubTablesSaySpacingBordersAndAlignmentInCss) {
  Table ruled = Grid(2, 2);
  Table bare = Grid(2, 2);
  // With every border width at 0 the table must still state its spacing, as the ruled one does.
  for (Cell& cell : bare.cells) cell.record.border_widths = 0;
  Table aligned = Grid(1, 2);
  aligned.cells[1].record.flags = 2 | 0x80;  // the second cell at the bottom, the first at the top
  const struct {
    const char* name;
    // Refers to the tables declared above, which outlive the loop, so no table is copied into the
    // cases.
    const Table& table;
    const char* css;
  } cases[] = {
      {"borders of one pixel", ruled, "border-spacing:0;"},
      {"no borders", bare, "border-spacing:0;"},
      {"a cell aligned unlike its row's first", aligned, "vertical-align:bottom;"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    RenderHarness h;
    h.SetRecords(Stream(k.table));
    render_info* c = h.Prepare({"XHTML", "CSSBorders=Yes"});
    c->OptionFlagsE |= genopt::EPubOutput;
    const TableRun book = RunTables(c);
    // The leading space and, for border, the equals sign limit the match to attributes. Without
    // them the border-spacing property expected below would count as a border attribute.
    for (const char* attribute : {" cellspacing", " cellpadding", " valign", " border="})
      EXPECT_EQ(book.output.find(attribute), std::string::npos) << attribute << "\n" << book.output;
    EXPECT_NE(book.output.find(k.css), std::string::npos) << book.output;
    EXPECT_NE(book.output.find("padding:0;"), std::string::npos) << book.output;
  }
  // Web pages keep the attributes.
  RenderHarness h;
  // The new harness never gets the EPUB flag, so the same aligned table shows the attribute form
  // of what the book wrote in CSS.
  const TableRun page = RenderTables(h, Stream(aligned), {"HTML", "CSSBorders=Yes"});
  EXPECT_NE(page.output.find(" cellspacing='0'"), std::string::npos) << page.output;
  EXPECT_NE(page.output.find(" valign='bottom'"), std::string::npos) << page.output;
}

}  // namespace
