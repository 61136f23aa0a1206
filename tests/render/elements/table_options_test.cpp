// Keys of the extra HTML attributes of tables and cells: captions, data
// tables, header cells, table sections and automatic ids.
#include <cstring>

#include <gtest/gtest.h>

#include "render/elements/table_internal.h"
#include "tests/render/elements/table_driver.h"

namespace {

using namespace tabletest;
using testsupport::HtmlAttributes;
using testsupport::RenderHarness;

// The list's slots are id, class, style, title, the extra keys and one more text, so `extra` goes
// fifth. An empty `id` leaves the cell without an id of its own.
Bytes CellAttributes(const std::string& extra, const std::string& id = "") {
  return testsupport::CellHtmlAttributesRecord({id, "", "", "", extra, ""});
}

// Mode 1 makes the first row headers with ids c1 and c2, and each cell below names its column's id
// in headers. The four cells of the 2x2 grid thus give two header and two data cells.
TEST(TableOptions, CaptionAndDataTableMode1) {
  Table t = Grid(2, 2);
  t.group.push_back(
      testsupport::HtmlAttributesRecord({"", "", "", "", "Caption=\"Sales by year\" TarnoDataTable=1 class='grid'", ""}));
  RenderHarness h;
  const TableRun run = RenderTables(h, Stream(t));
  // The class key is copied into the start tag ahead of the generated border, while Caption and
  // TarnoDataTable are consumed: one becomes an element, the other must leave no trace in the
  // output.
  EXPECT_NE(run.output.find("<table class='grid' border='1'"), std::string::npos) << run.output;
  // The leading bracket is the end of the table's start tag, which pins the caption between that
  // tag and the column group.
  EXPECT_NE(run.output.find("><caption>Sales by year</caption><colgroup>"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("TarnoDataTable"), std::string::npos);
  EXPECT_NE(run.output.find("<tr><th width='95' id='c1'"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("<th width='95' id='c2'"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("<tr><td width='95' headers='c1'"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("<td width='95' headers='c2'"), std::string::npos) << run.output;
  EXPECT_EQ(Count(run.output, "</th>"), 2u);
}

// Mode 2 scopes the first row to its columns and mode 3 scopes the first column to its rows. Mode
// 4 gives the first column ids r1 and r2 that the other cells name in headers. Mode 9 falls
// outside the modes handled and leaves plain data cells.
TEST(TableOptions, DataTableModes) {
  struct Case {
    const char* key;
    const char* row0col0;
    const char* row1col0;
    const char* row1col1;
  } cases[] = {
      {"TarnoDataTable=2", "<th width='95' scope='col'", "<td width='95'", "<td width='95'"},
      {"TarnoDataTable=3", "<th width='95' scope='row'", "<th width='95' scope='row'", "<td width='95'"},
      {"TarnoDataTable=4", "<th width='95' id='r1'", "<th width='95' id='r2'", "<td width='95' headers='r2'"},
      {"TarnoDataTable=9", "<td width='95'", "<td width='95'", "<td width='95'"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.key);
    Table t = Grid(2, 2);
    t.group.push_back(testsupport::HtmlAttributesRecord({"", "", "", "", k.key, ""}));
    RenderHarness h;
    const TableRun run = RenderTables(h, Stream(t));
    EXPECT_NE(run.output.find(std::string("<tr>") + k.row0col0), std::string::npos) << run.output;
    // Searching on from the first row's end tag finds the second row. Expecting the next find to
    // return `row1` itself anchors the match to the start of that row.
    const size_t row1 = run.output.find("<tr>", run.output.find("</tr>"));
    EXPECT_EQ(run.output.find(std::string("<tr>") + k.row1col0, row1), row1) << run.output;
    // The first cell's tag begins four characters after `row1`, so starting ten characters on
    // skips it. Without the skip, a row of two equal data cells would match on its first cell and
    // say nothing about the second.
    EXPECT_NE(run.output.find(k.row1col1, row1 + 10), std::string::npos) << run.output;
  }
}

// In mode 3 both rows of the single column are header cells. Row 0 gets the generated scope, row 1
// keeps its own rowgroup. The closing quote in the counted text keeps rowgroup from counting as
// row, so the total is one.
TEST(TableOptions, AScopeKeyOfTheCellSuppressesTheGeneratedScope) {
  Table t = Grid(2, 1);
  t.group.push_back(testsupport::HtmlAttributesRecord({"", "", "", "", "TarnoDataTable=3", ""}));
  t.cells[1].content = {CellAttributes("scope='rowgroup'")};
  RenderHarness h;
  const TableRun run = RenderTables(h, Stream(t));
  EXPECT_EQ(Count(run.output, "<th"), 2u) << run.output;
  EXPECT_EQ(Count(run.output, "scope='row'"), 1u) << run.output;
}

// Row 0 stands before any section, row 1 opens the head and row 2 the body. Row 3 has no key and
// stays in the body, which closes only at the table's end. The two spellings of yes show that the
// value's case does not matter.
TEST(TableOptions, SectionsFromTheKeysOfARowsFirstCell) {
  Table t = Grid(4, 1);
  t.cells[1].content = {CellAttributes("TarnoTHEAD=Yes")};
  t.cells[2].content = {CellAttributes("TarnoTBODY=yes")};
  RenderHarness h;
  const TableRun run = RenderTables(h, Stream(t));
  EXPECT_NE(run.output.find("</tr><thead><tr>"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("</tr></thead><tbody><tr>"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("</tr></tbody></table>"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("Tarno"), std::string::npos);
}

// Bit 0x1 in the first cell's data flags opens a head around row 0. Row 1 has no flag and no key,
// yet it closes the head and opens a body. Row 2 then continues that body, hence the count of one.
TEST(TableOptions, DataFlagsOpenAHeadThatTheNextRowTurnsIntoABody) {
  Table t = Grid(3, 1);
  t.cells[0].content = {testsupport::DataFlagsRecord(kSigPabReference, {0x1})};
  RenderHarness h;
  const TableRun run = RenderTables(h, Stream(t));
  EXPECT_NE(run.output.find("<thead><tr><th scope=\"col\""), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("</tr></thead><tbody><tr><td"), std::string::npos) << run.output;
  EXPECT_EQ(Count(run.output, "<tbody>"), 1u) << run.output;
}

// The table's sections and rows in order, as "thead tr /thead ...".
std::string SectionOutline(const std::string& html) {
  // The row entry has no closing bracket because row tags may carry attributes such as an id or a
  // style. The section entries match bare tags only.
  static const char* const kTags[] = {"<thead>", "</thead>", "<tbody>", "</tbody>", "<tfoot>", "</tfoot>", "<tr"};
  std::string outline;
  for (size_t at = 0; at < html.size(); ++at) {
    for (const char* tag : kTags) {
      if (html.compare(at, std::strlen(tag), tag) != 0) continue;
      if (!outline.empty()) outline += ' ';
      // Drops the opening bracket and stops before the closing one: the head's end tag becomes
      // /thead. The row entry has no closing bracket, so strcspn runs to its end and gives tr.
      outline += std::string(tag).substr(1, std::strcspn(tag + 1, ">"));
    }
  }
  return outline;
}

// The sections of a table are siblings: a row that asks for the section it
// is in goes on in it, and a section begun closes the one open before it.
TEST(TableOptions, SectionsAreNeverNested) {
  const std::vector<Bytes> head_flag = {testsupport::DataFlagsRecord(kSigPabReference, {0x1})};
  struct Case {
    const char* name;
    std::vector<std::vector<Bytes>> rows;  // content of each row's cell
    const char* outline;
  };
  const Case cases[] = {
      {"two head rows, two foot rows",
       {{CellAttributes("TarnoTHEAD=Yes")}, {CellAttributes("TarnoTHEAD=Yes")}, {CellAttributes("TarnoTFOOT=Yes")},
        {CellAttributes("TarnoTFOOT=Yes")}},
       "thead tr tr /thead tfoot tr tr /tfoot"},
      {"a head by data flags, then a head by key, then a body",
       {head_flag, {CellAttributes("TarnoTHEAD=Yes")}, {}},
       "thead tr tr /thead tbody tr /tbody"},
      {"a body by key, then a head by data flags", {{CellAttributes("TarnoTBODY=Yes")}, head_flag},
       "tbody tr /tbody thead tr /thead"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Table t = Grid(int(k.rows.size()), 1);
    // The grid has one column, so the cell index equals the row index and each entry of `rows`
    // fills one row.
    for (size_t i = 0; i < k.rows.size(); ++i) t.cells[i].content = k.rows[i];
    RenderHarness h;
    const std::string out = RenderTables(h, Stream(t)).output;
    EXPECT_EQ(SectionOutline(out), k.outline) << out;
  }
}

// Only the first cell has an id of its own. The second is still numbered c2, so a cell that keeps
// its own id uses up its column number all the same.
TEST(TableOptions, AutomaticCellIdsGiveWayToTheCellsOwnId) {
  Table t = Grid(1, 2);
  t.cells[0].content = {CellAttributes("", "own")};
  RenderHarness h;
  const TableRun run = RenderTables(h, Stream(t), {"HTML", "AutoTag=All"});
  EXPECT_EQ(run.output.find("tbl1_r1_c1"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(" id='tbl1_r1_c2'"), std::string::npos) << run.output;
}

// With no font option the key alone makes the second cell a header. Once AutoTHFont is given the
// same record is ignored, and no header cell is written even though the key still says Yes.
TEST(TableOptions, TarnoTHDecidesOnlyWithoutAutoTHFont) {
  Table t = Grid(1, 2);
  t.cells[1].content = {CellAttributes("TarnoTH=Yes")};
  RenderHarness h;
  TableRun run = RenderTables(h, Stream(t));
  EXPECT_NE(run.output.find("<td width='95' style=\"vertical-align:top;\"></td><th"), std::string::npos)
      << run.output;
  run = RenderTables(h, Stream(t), {"HTML", "AutoTHFont='Bold 14pt'"});
  EXPECT_EQ(run.output.find("<th"), std::string::npos) << run.output;
}

}  // namespace
