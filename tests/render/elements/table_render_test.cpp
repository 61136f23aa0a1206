// The frame of a table: ranges that start inside a table, rows covered by
// row spans, tables hidden by their paragraphs, deep nesting and short or
// damaged records.
#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "render/elements/table_internal.h"
#include "tests/render/elements/table_driver.h"

namespace {

using namespace tabletest;
using testsupport::RenderHarness;

TEST(TableRender, ARangeInsideATableIsEncapsulated) {
  Table t = Grid(3, 3);
  t.group.push_back(testsupport::HtmlAttributesRecord({"", "", "", "", "border=\"2\"", ""}));
  RenderHarness h;
  h.SetRecords(Stream(t));
  render_info* c = h.Prepare({"HTML", "EncapsulateTable=Yes"});
  // Records: BEGIN, pre-table, attributes, END, begin, cells 5 to 13, end.
  const size_t second_cell_of_row_2 = 5 + 4;
  h.SetRange(second_cell_of_row_2, 14);
  const TableRun run = RunTables(c);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.rfind("<table id='tbl0' border=\"2\">", 0), 0u) << run.output;
  EXPECT_NE(run.output.find("\"2\"><tr><td"), std::string::npos) << run.output;
  EXPECT_EQ(Count(run.output, "<td"), 5u) << run.output;
  EXPECT_EQ(Count(run.output, "<tr"), 2u) << run.output;
  EXPECT_EQ(Count(run.output, "</tr>"), 2u) << run.output;
  EXPECT_EQ(c->TableOpenAcrossRuns, 1);
}

TEST(TableRender, ARowCoveredByRowSpansIsAnEmptyRow) {
  // Rows 0 and 1 of both columns are one block; its cell stands at row 1, column 1.
  Table t = Grid(3, 2);
  for (int i : {0, 1, 2}) t.cells[i].record.flags = 2 | 0x0C;
  t.cells[3].record.row_span = 2;
  t.cells[3].record.column_span = 2;
  t.cells[3].record.left = 0;
  RenderHarness h;
  const TableRun run = RenderTables(h, Stream(t));
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("<tr></tr>"), std::string::npos) << run.output;
  EXPECT_EQ(Count(run.output, "<td"), 3u) << run.output;
  EXPECT_NE(run.output.find(" colspan='2' rowspan='2'"), std::string::npos) << run.output;
  EXPECT_EQ(Count(run.output, "<tr"), 3u) << run.output;
  EXPECT_EQ(Count(run.output, "</tr>"), 3u) << run.output;
}

TEST(TableRender, ARowSpanResumesAtTheCellAfterTheHiddenOne) {
  // Column 0 of rows 0 and 1 is one cell, standing at row 1.
  Table t = Grid(2, 2);
  t.cells[0].record.flags = 2 | 0x08;
  t.cells[2].record.row_span = 2;
  RenderHarness h;
  const TableRun run = RenderTables(h, Stream(t));
  EXPECT_EQ(Count(run.output, "<td"), 3u) << run.output;
  const size_t span = run.output.find("rowspan='2'");
  const size_t second_row = run.output.find("<tr", run.output.find("</tr>"));
  ASSERT_NE(span, std::string::npos) << run.output;
  EXPECT_LT(span, run.output.find("</tr>")) << run.output;  // written in row 0
  EXPECT_EQ(Count(run.output.substr(second_row), "<td"), 1u) << run.output;
}

TEST(TableRender, ATableWhoseParagraphsAreAllHiddenWritesNothing) {
  Table t = Grid(1, 2);
  for (Cell& cell : t.cells) cell.content = {testsupport::PabReferenceRecord(5)};
  CdStream stream = Stream(t);
  stream.Add(testsupport::ParagraphRecord());
  RenderHarness h;
  h.SetRecords(stream);
  render_info* c = h.Prepare({"HTML", "RespectHiddenFormulas=Yes"});
  c->HiddenParagraphIds[0] = 5;
  c->HiddenParagraphCount = 1;
  const std::vector<cdrecord_info*> records = h.Records();
  h.SetRange(3, 8);  // the table begin to the table end
  EXPECT_EQ(ProcessXMLTable(c, 0, 1), 0);
  EXPECT_EQ(c->CurrentRecord, records.back());  // the record after the table end
  CatchUpMainCursor(c);
  EXPECT_EQ(h.Output(), "");
  EXPECT_EQ(c->TableLevel, 0);
}

// Under "RespectHiddenFormulas=": a tabbed table whose paragraphs are all
// hidden shows nothing of itself, its tab strip and labels included, and
// leaves no kind of row display to the next table of its level.
TEST(TableRender, AHiddenTabbedTableWritesNoTabStrip) {
  Table tabbed = Grid(2, 1);
  tabbed.pre.display = 4;
  for (Cell& cell : tabbed.cells)
    cell.content = {testsupport::PabReferenceRecord(5), testsupport::RowLabelRecord("Secret")};
  Table plain = Grid(1, 1);
  plain.cells[0].content = {testsupport::PabReferenceRecord(6), testsupport::TextRecord("shown")};
  CdStream stream;
  AddTable(stream, tabbed);
  stream.Add(testsupport::TableBeginRecord({}));  // a table of the older form, without its pre-table group
  stream.Add(testsupport::TableCellRecord({}));
  stream.Add(testsupport::PabReferenceRecord(6));
  stream.Add(testsupport::TableEndRecord(false));
  AddTable(stream, plain);
  RenderHarness h;
  h.SetRecords(stream);
  render_info* c = h.Prepare({"HTML", "RespectHiddenFormulas=Yes TabbedTablesInCSS=Yes"});
  c->HiddenParagraphIds[0] = 5;
  c->HiddenParagraphCount = 1;
  const TableRun run = RunTables(c);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.output.find("Secret"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("tabnav"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("ttbl"), std::string::npos) << run.output;
  EXPECT_EQ(Count(run.output, "<table"), 2u) << run.output;
  EXPECT_NE(run.output.find("shown"), std::string::npos) << run.output;
}

// A table whose only cell holds the next one, `depth` tables in all.
CdStream NestedTables(int depth) {
  CdStream stream;
  for (int i = 0; i < depth; ++i) {
    Table t = Grid(1, 1);
    t.nested = i > 0;
    stream.Add(testsupport::BeginRecord(kSigPreTable));
    stream.Add(testsupport::PreTableRecord(t.pre));
    stream.Add(testsupport::EndRecord(kSigPreTable));
    testsupport::TableBegin begin;
    begin.nested = t.nested;
    stream.Add(testsupport::TableBeginRecord(begin));
    testsupport::TableCell cell = t.cells[0].record;
    cell.nested = t.nested;
    stream.Add(testsupport::TableCellRecord(cell));
  }
  for (int i = depth - 1; i >= 0; --i) stream.Add(testsupport::TableEndRecord(i > 0));
  return stream;
}

TEST(TableRender, ATableNestedTenDeepRendersWithLevelNinesState) {
  RenderHarness h;
  h.SetRecords(NestedTables(10));
  render_info* c = h.Prepare({"XHTML", "AutoTag=Table"});
  const TableRun run = RunTables(c);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Count(run.output, "<table"), 10u) << run.output;
  EXPECT_EQ(Count(run.output, "</table>"), 10u) << run.output;
  EXPECT_NE(run.output.find("<table id='n9tbl9'"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("<table id='n9tbl10'"), std::string::npos) << run.output;
  EXPECT_EQ(c->LevelTableNumber[9], 10);
  EXPECT_EQ(c->TableLevel, 0);
  EXPECT_EQ(c->TableLevelOverflow, 0);
  EXPECT_EQ(c->ElementStack, nullptr);
}

TEST(TableRender, AlwaysClosesWhatItOpens) {
  Table t = Grid(3, 3);
  t.cells[4].content = {testsupport::BeginRecord(kSigPreTable), testsupport::PreTableRecord({}),
                        testsupport::EndRecord(kSigPreTable)};
  CdStream stream;
  AddTable(stream, t);
  RenderHarness h;
  const TableRun run = RenderTables(h, stream, {"XHTML", "AutoTag=All FillEmptyTableCells=Yes"});
  EXPECT_EQ(Count(run.output, "<tr"), Count(run.output, "</tr>")) << run.output;
  EXPECT_EQ(Count(run.output, "<td"), Count(run.output, "</td>")) << run.output;
  EXPECT_EQ(Count(run.output, "<td"), 9u) << run.output;
  EXPECT_EQ(Count(run.output, "<br"), 9u) << run.output;  // an empty cell gets a line break
}

}  // namespace

namespace {

TEST(TableRender, ATableLargerThanTheBufferEndsWith263AndWritesWithinIt) {
  RenderHarness h;
  h.SetRecords(Stream(Grid(200, 10)));
  render_info* c = h.Prepare({"HTML", "OutputToEvent=No", false, false, "", 3000});
  ASSERT_EQ(c->BlockSize, 0u);
  const TableRun run = RunTables(c);
  EXPECT_EQ(run.status, 263);
  EXPECT_LT(run.output.size(), 3000u);
}

}  // namespace
