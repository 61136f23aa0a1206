// Tabbed, caption and click-forward tables.
#include <gtest/gtest.h>

#include "render/elements/table_internal.h"
#include "tests/render/elements/table_driver.h"

namespace {

using namespace tabletest;
using testsupport::RenderHarness;

// One column makes every row a tab of its own, and display 4 selects the tabbed form. Labels count
// from 1, so row 0 is Tab 1. With `labels` false the rows get no label record.
Table Tabbed(int rows, bool labels = true) {
  Table t = Grid(rows, 1);
  t.pre.display = 4;
  if (labels)
    for (int r = 0; r < rows; ++r) t.cells[r].content = {testsupport::RowLabelRecord("Tab " + std::to_string(r + 1))};
  return t;
}

// The plain table in front makes the tabbed one number 2, which tells the table number apart from
// the row count in the calls: switchTab takes 3 rows, table 2 and the tab's number.
TEST(TabbedTables, TheTabStripAndRowsOfTheSecondTable) {
  CdStream stream;
  AddTable(stream, Grid(1, 1));
  AddTable(stream, Tabbed(3));
  RenderHarness h;
  const TableRun run = RenderTables(h, stream, {"HTML", "TabbedTablesInCSS=Yes"});
  EXPECT_NE(run.output.find("<div id=\"ttbl2\"></div><ul class=\"RTTabUL\" id=\"tabnav\">"), std::string::npos)
      << run.output;
  for (int i = 1; i <= 3; ++i) {
    const std::string call = "onClick=\"switchTab(3, 2, " + std::to_string(i) + ")\"";
    EXPECT_EQ(Count(run.output, call), 1u) << call << run.output;
  }
  // The first tab has the colours of the open tab and the others those of closed ones. This
  // matches the rows below, where row 1 is shown as a block and rows 2 and 3 are hidden.
  EXPECT_NE(run.output.find("\nstyle=\"color:#000000;background:#f7f7f7\">Tab 1</a></li>\n"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("\nstyle=\"color:#0e0e0e;background:#e0e0e0;\">Tab 2</a></li>\n"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("</ul><table"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("<tr title=\"Tab 1\" id='ttbl2row1' style=\"display:block;vertical-align:top;\">"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find(" id='ttbl2row2' style=\"display:none;"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" id='ttbl2row3' style=\"display:none;"), std::string::npos) << run.output;
}

// The pseudo form puts the call into a class name: 2 rows, table 1, tab 2. With all rows expanded
// the tab strip is hidden, and each row gets a visible header row instead.
TEST(TabbedTables, PseudoScriptExpandedShowsEveryRowUnderATabHeader) {
  RenderHarness h;
  const TableRun run = RenderTables(h, Stream(Tabbed(2)), {"HTML", "TabbedTablesInCSS=Yes UseJavaScript=Pseudo ExpandAll=Yes"});
  EXPECT_NE(run.output.find("<ul class=\"RTTabUL\" style='display:none;' id=\"tabnav\">"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("class=\"switchTab_2_1_2\""), std::string::npos) << run.output;
  EXPECT_EQ(Count(run.output, "<tr class='RTTabTR' style='padding-top:4px;display:block;'>"), 2u) << run.output;
  // A row's style has vertical-align right after its display value, so this text counts hidden
  // rows and passes over the strip, whose own display:none is expected.
  EXPECT_EQ(Count(run.output, "display:none;vertical"), 0u) << run.output;
}

// Without a label record a placeholder is shown, and BlankTabLabel replaces its words. In both
// cases the text stands between angle brackets, written as entities so that a browser does not
// take them for a tag.
TEST(TabbedTables, ARowWithoutALabel) {
  struct Case {
    const char* options;
    const char* label;
  } cases[] = {
      {"UseJavaScript=Pseudo", "&lt;No&nbsp;tab&nbsp;label&gt;"},
      {"UseJavaScript=Pseudo BlankTabLabel=Untitled", "&lt;Untitled&gt;"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.options);
    RenderHarness h;
    const TableRun run = RenderTables(h, Stream(Tabbed(1, false)), {"HTML", k.options});
    EXPECT_NE(run.output.find(std::string("&#x2302;</font>") + k.label + "&nbsp;</span></td></tr></table></div></td></tr>"),
              std::string::npos)
        << run.output;
  }
}

// The call passes the row count, the table number and the row's own number: 4, 1 and 2 for the
// second row. Only the first row starts visible, and the later ones wait for a click.
TEST(ClickForwardTables, RowsAfterTheFirstStartHidden) {
  Table t = Grid(4, 1);
  t.pre.display = 1;
  RenderHarness h;
  const TableRun run = RenderTables(h, Stream(t), {"HTML", "OnClickTablesInCSS=Yes"});
  EXPECT_NE(run.output.find("<table class='RTClkTbl' id='ktbl1'"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("<tr onclick=\"clickTblForward(4,1,2)\" id='ktbl1row2' style=\"display:none;"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("<tr onclick=\"clickTblForward(4,1,1)\" id='ktbl1row1' style=\"display:block;"),
            std::string::npos)
      << run.output;
}

// Only the first row has a label, yet both rows must get a header row. With the option set to No
// the headers stay but lose their calls, and then no row may start hidden, since nothing could
// open it.
TEST(CaptionTables, HeaderRowsWithAndWithoutCalls) {
  Table t = Grid(2, 1);
  t.pre.display = 8;
  t.cells[0].content = {testsupport::RowLabelRecord("First")};
  RenderHarness h;
  TableRun run = RenderTables(h, Stream(t), {"HTML", "CaptionTablesInCSS=Yes"});
  EXPECT_NE(run.output.find("<tr class='RTCapTblH' id='ctblh1_1' style='vertical-align:top;'>"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("onclick=\"switchCaption(2,1,2)\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(">First&nbsp;</span>"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" id='ctbl1row2' style=\"display:none;"), std::string::npos) << run.output;
  run = RenderTables(h, Stream(t), {"HTML", "CaptionTablesInCSS=No"});
  EXPECT_EQ(Count(run.output, "RTCapTblH"), 2u) << run.output;
  EXPECT_EQ(run.output.find("switchCaption"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("display:none"), std::string::npos) << run.output;
}

// The style's closing quote must be followed at once by the end of the start tag and then the
// inner div. Otherwise the div would be read as part of the tag.
TEST(TabbedTables, InEPUBTheHeaderCellsStartTagIsClosed) {
  RenderHarness h;
  h.SetRecords(Stream(Tabbed(1)));
  render_info* c = h.Prepare({"XHTML", "UseJavaScript=Pseudo"});
  c->OptionFlagsE |= genopt::EPubOutput;
  const TableRun run = RunTables(c);
  EXPECT_NE(run.output.find("style='border: none; background:#ffffff;'><div"), std::string::npos) << run.output;
}

// The display values 2, 3, 5 and 6 must give neither a display style nor row ids, even with
// JavaScript on. The text tbl1row also matches the prefixed ids of the tabbed, caption and
// click-forward forms.
TEST(AnimatedTables, TablesThatCycleOnATimerAreBasicTables) {
  for (uint8_t display : {2, 3, 5, 6}) {
    // The cast makes the trace show a number, as a uint8_t would be printed as a character.
    SCOPED_TRACE(int(display));
    Table t = Grid(2, 1);
    t.pre.display = display;
    RenderHarness h;
    const TableRun run = RenderTables(h, Stream(t), {"HTML", "UseJavaScript=Yes"});
    EXPECT_EQ(run.output.find("display:"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("tbl1row"), std::string::npos) << run.output;
  }
}

}  // namespace
