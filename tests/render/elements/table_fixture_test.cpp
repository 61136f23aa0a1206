// Every table of the real notes: rendered through the record loop as XHTML,
// the output is well-formed and every basic table has as many rows and
// cells as its records (tests/render/elements/table_checker.py).
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "render/elements/table_internal.h"
#include "tests/render/elements/table_driver.h"
#include "tests/support/fixtures.h"
#include "tests/support/python_reference.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace tabletest;

// Counts the tables, rows and cells in the stored records and holds the rendered output against
// them. The first test renders each value with tables through the full renderer, gathers output
// and expected counts in one JSON document and lets a Python checker compare them in a single run.
// The second sends the same values through the driver's loop and looks at the status and the
// element stack. TablesOf reads the harness's record list, so SetComposite has to come before it.
struct record_table {
  int rows = 0;
  int cells = 0;
  bool basic = true;
};

// The tables of a record list in the order of their begins.
std::vector<record_table> TablesOf(const std::vector<cdrecord_info*>& records) {
  std::vector<record_table> tables;
  for (cdrecord_info* r : records) {
    // Nested tables have begins of their own and so get their own entries, right in the order in
    // which they open.
    if (!IsTableBeginSignature(r->record_type)) continue;
    record_table t;
    ForEachTableCell(r, [&](cdrecord_info* cell) {
      // Rows come from the highest row number and not from a count: cells in rows 0, 1 and 2 give
      // 3, however many each row has. Spanned cells still count towards the rows, though not
      // towards the cells.
      t.rows = std::max(t.rows, RecordByte(cell, table_cell::kRow) + 1);
      if (!(RecordByte(cell, table_cell::kFlags) & table_cell::kSpanned)) ++t.cells;
      if (const cdrecord_info* pre = CellPreTable(cell))
        t.basic = RecordByte(pre, table_extension::kDisplay) != table_extension::kCaptions;
      return true;
    });
    tables.push_back(t);
  }
  return tables;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  // As unsigned values, bytes from 0x80 up stay above the control range and are copied unchanged;
  // a signed char could make them negative and send them to the escape below.
  for (unsigned char ch : text) {
    if (ch == '"' || ch == '\\') {
      out += '\\';
      out += char(ch);
    } else if (ch < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", ch);
      out += escape;
    } else {
      out += char(ch);
    }
  }
  return out + "\"";
}

TEST(TableFixtures, EveryTableRendersWellFormedWithItsRowsAndCells) {
  TARNO_REQUIRE_FIXTURES();
  testsupport::RenderHarness h;
  std::string documents;
  size_t with_tables = 0, tables = 0;
  for (const testsupport::FixtureComposite& value : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    h.SetComposite(value);
    const std::vector<record_table> expected = TablesOf(h.Records());
    if (expected.empty()) continue;
    ++with_tables;
    tables += expected.size();
    const testsupport::RenderResult r =
        h.Render({"XHTML", "UseXMLEntities=Yes CharsetNum=171", false, false, "", 1u << 22});
    ASSERT_EQ(r.status, 0) << value.note->folder;
    // A level left above zero would mean a table that was begun but never closed.
    EXPECT_EQ(h.context()->TableLevel, 0) << value.note->folder;
    std::string list;
    for (const record_table& t : expected)
      list += std::string(list.empty() ? "" : ",") + "{\"rows\":" + std::to_string(t.rows) +
              ",\"cells\":" + std::to_string(t.cells) + ",\"basic\":" + (t.basic ? "true" : "false") + "}";
    documents += std::string(documents.empty() ? "" : ",") + "{\"name\":" +
                 JsonString(value.note->folder + "/" + value.item_name) + ",\"html\":" + JsonString(r.output) +
                 ",\"tables\":[" + list + "]}";
  }
  ASSERT_GT(with_tables, 0u);
  testsupport::TempDataDir dir("table-checker");
  // The report has to start with the word "checked": a problem line would come first and fail the
  // test, with the whole report as its message.
  const std::string report = testsupport::RunPythonReference("tests/render/elements/table_checker.py",
                                                             "{\"documents\":[" + documents + "]}",
                                                             dir.path() + "/tables.json");
  // Problem lines come before the summary line.
  EXPECT_EQ(report.rfind("checked ", 0), 0u) << report;
  std::printf("%zu bodies with %zu tables: %s", with_tables, tables, report.c_str());
}

// The tables alone, each handed to the table renderer at its pre-table group:
// whatever the records hold, a status or output, and every element closed.
TEST(TableFixtures, EveryTableThroughTheTableRenderer) {
  TARNO_REQUIRE_FIXTURES();
  testsupport::RenderHarness h;
  size_t tables = 0;
  for (const testsupport::FixtureComposite& value : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    h.SetComposite(value);
    if (TablesOf(h.Records()).empty()) continue;
    render_info* c = h.Prepare({"XHTML", "UseXMLEntities=Yes", false, false, "", 1u << 22});
    const TableRun run = RunTables(c);
    // Damaged or unusual tables may end with one of these two statuses.
    EXPECT_TRUE(run.status == 0 || run.status == 257 || run.status == 263) << run.status;
    // Whatever the status, the driver closes all that is still open after its loop, so the stack
    // must be empty here.
    EXPECT_EQ(c->ElementStack, nullptr);
    tables += Count(run.output, "<table");
  }
  EXPECT_GT(tables, 0u);
}

}  // namespace
