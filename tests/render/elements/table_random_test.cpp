// Seeded mutations of tables: spans, rows and columns past 64, lying
// lengths of HTML-attribute, label and tab records, pass-through groups
// without their end, and bytes of fixture tables. The table renderer gives
// a status or output, never a crash or a read past a record.
#include <random>

#include <gtest/gtest.h>

#include "render/elements/table_internal.h"
#include "tests/render/elements/table_driver.h"
#include "tests/support/fixtures.h"

namespace {

using namespace tabletest;
using testsupport::HeaderForm;
using testsupport::RenderHarness;

// A record whose length field says `declared` while only `kept` bytes of it are stored.
Bytes Cut(const Bytes& record, size_t kept) {
  // The first four bytes are the signature and length words, so `kept` counts them and is held
  // between 4 and the record's size. The new header is written for the shortened body: keeping 10
  // bytes of a 40-byte record leaves a 6-byte body and a length of 10. What then overstates its
  // size is any text length stored inside the body.
  Bytes body(record.begin() + 4, record.begin() + std::max<size_t>(4, std::min(kept, record.size())));
  const uint16_t signature = uint16_t(record[0] | record[1] << 8);
  return testsupport::RecordWithLength(signature, HeaderForm::Word, uint32_t(body.size() + 4), body);
}

// Every choice draws from the one generator, so adding, removing or reordering a draw changes all
// the tables that follow it under the same seed.
Table RandomTable(std::mt19937& random) {
  // Gives 0 to n - 1, so `n` must be above zero. The modulo is taken unsigned so that the result
  // cannot be negative.
  auto pick = [&](int n) { return int(random() % uint32_t(n)); };
  const int rows = 1 + pick(4), columns = 1 + pick(4);
  Table t = Grid(rows, columns, uint16_t(100 + pick(3000)));
  t.pre.display = uint8_t(std::vector<int>{0, 1, 4, 5, 8, 2}[pick(6)]);
  t.pre.flags = uint32_t(random());
  t.pre.min_row_height = uint16_t(pick(2) ? pick(2000) : 0);
  t.pre.sizing_low = uint32_t(random());
  t.begin.flags = uint16_t(random());
  // Half of the tables get an attributes record, and half of those are cut to between 4 and 43
  // bytes, which can end inside any of the texts.
  if (pick(2)) {
    const Bytes attributes = testsupport::HtmlAttributesRecord(
        {"id", "c", "width:1px", "t", "Caption='x' TarnoDataTable=" + std::to_string(pick(6)) + " border=1", "n"});
    t.group.push_back(pick(2) ? attributes : Cut(attributes, 4 + pick(40)));
  }
  if (pick(2)) t.group.push_back(testsupport::BorderRecord({uint16_t(pick(12)), 1, 2, 3, 4}));
  if (pick(3) == 0) t.group.push_back(Cut(testsupport::TabPropertiesRecord({}), 4 + pick(62)));
  for (Cell& cell : t.cells) {
    // Changes at most one position or span field per cell, and values 6 and 7 change none. Enough
    // of the grid stays regular for the renderer to get past its first cells.
    switch (pick(8)) {
      // Gives 0 to 4, so a span can be zero or reach beyond the last row of a grid that has at
      // most four rows.
      case 0: cell.record.row_span = uint8_t(pick(5)); break;
      case 1: cell.record.column_span = uint8_t(pick(5)); break;
      case 2: cell.record.flags = uint8_t(random()); break;
      // Gives 60 to 255: both sides of column 64, and still within a byte without wrapping.
      case 3: cell.record.column = uint8_t(60 + pick(196)); break;
      case 4: cell.record.row = uint8_t(pick(255)); break;
      case 5: cell.record.left = uint16_t(random()); break;
      default: break;
    }
    cell.record.border_widths = uint16_t(random());
    cell.record.background = uint16_t(pick(300));
    if (pick(3) == 0) cell.content.push_back(Cut(testsupport::RowLabelRecord(std::string(pick(200), 'L')), 4 + pick(140)));
    if (pick(4) == 0)
      cell.content.push_back(
          Cut(testsupport::HtmlAttributesRecordWithExtraLength({"i", "", "", "", "TarnoTH=Yes scope=x", ""},
                                                               uint16_t(pick(4000)), true),
              4 + pick(60)));
    if (pick(4) == 0) cell.content.push_back(testsupport::CellGradientRecord({uint16_t(pick(16)), 1, 2, 3}, {4, 0, 0, 0}));
    if (pick(5) == 0) cell.content.push_back(testsupport::PassthruBeginRecord());
    if (pick(6) == 0) cell.content.push_back(testsupport::DataFlagsRecord(131, {uint32_t(pick(4))}));
  }
  return t;
}

// Rendering may stop early with one of the listed statuses, but the element stack must be empty in
// every case, so elements left open on an early stop are caught too.
void ExpectRenders(RenderHarness& h, const CdStream& stream, const std::string& options) {
  h.SetRecords(stream);
  render_info* c = h.Prepare({"XHTML", options, false, false, "", 1u << 20});
  const TableRun run = RunTables(c);
  EXPECT_TRUE(run.status == 0 || run.status == 257 || run.status == 263) << run.status;
  EXPECT_EQ(c->ElementStack, nullptr);
}

// The fixed seed makes the rounds repeatable, but the generator runs on from round to round, so a
// failing round is reached only by running those before it. The harness is shared as well, which
// lets state left over from one table show in the next.
TEST(TableRandom, MutatedBuiltTables) {
  std::mt19937 random(2026);
  const char* options[] = {"", "CSSBorders=Yes AutoTag=All", "TabbedTablesInCSS=Yes UseJavaScript=Pseudo ExpandAll=Yes",
                           "EncapsulateTable=Yes SparseTable=Width FillEmptyTableCells=Yes",
                           "StandardFontTags=Yes CaptionTablesInCSS=Yes OnClickTablesInCSS=Yes CSS3=All"};
  RenderHarness h;
  for (int i = 0; i < 150; ++i) {
    SCOPED_TRACE(i);
    CdStream stream;
    Table outer = RandomTable(random);
    if (random() % 3 == 0) {
      Table inner = RandomTable(random);
      // Must be set before AddTable, which writes the records of the inner table from it. The
      // finished records then go into the outer table's first cell as one block of content.
      inner.nested = true;
      CdStream nested;
      AddTable(nested, inner);
      outer.cells[0].content.push_back(Bytes(nested.Records().begin(), nested.Records().end()));
    }
    AddTable(stream, outer);
    if (random() % 4 == 0) stream.Add(testsupport::PassthruBeginRecord());
    // The index cycles through the five option strings, so each is used in 30 of the 150 rounds.
    ExpectRenders(h, stream, options[i % 5]);
  }
}

TEST(TableRandom, MutatedFixtureTables) {
  TARNO_REQUIRE_FIXTURES();
  std::mt19937 random(7);
  RenderHarness h;
  int mutated = 0;
  for (const testsupport::FixtureComposite& value : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    const auto spans = testsupport::RecordSpans(value.records);
    bool has_table = false;
    for (const auto& [offset, length] : spans) has_table |= value.records[offset] == 163;
    if (!has_table) continue;
    for (int round = 0; round < 3; ++round) {
      testsupport::Bytes records = value.records;
      for (const auto& [offset, length] : spans) {
        const uint8_t signature = records[offset];
        // Four of the signatures are recognised by their first byte alone. The rest count only
        // when the second byte is 0xFF.
        const bool table_record = signature == 163 || signature == 164 || signature == 207 || signature == 208 ||
                                  (records[offset + 1] == 0xFF && (signature == 0xFB || signature == 0x7A ||
                                                                   signature == 0x7B || signature == 0xE3 ||
                                                                   signature == 0x5C || signature == 0xCC));
        // A length of at least 4 keeps the modulo below from being zero, and the offset of 2
        // leaves the signature intact. On average one table record in three is changed.
        if (!table_record || length < 4 || random() % 3) continue;
        // A byte of the body: rows, columns, spans, flags, or a text length.
        records[offset + 2 + random() % (length - 2)] = uint8_t(random());
      }
      testsupport::FixtureComposite changed = value;
      changed.records = records;
      try {
        h.SetComposite(changed);
      } catch (const std::exception&) {
        continue;  // a stream the store refuses to load
      }
      // Counts only streams that loaded, so the final check fails if no table was rendered at all.
      ++mutated;
      render_info* c = h.Prepare({"XHTML", round == 1 ? "CSSBorders=Yes AutoTag=All" : "", false, false, "", 1u << 22});
      const TableRun run = RunTables(c);
      EXPECT_TRUE(run.status == 0 || run.status == 257 || run.status == 263) << run.status;
      EXPECT_EQ(c->ElementStack, nullptr);
    }
  }
  EXPECT_GT(mutated, 0);
}

}  // namespace
