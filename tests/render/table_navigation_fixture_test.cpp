// On every table of the real notes, the table walks agree with a plain count
// of table begins and ends over the loaded record list.
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "render/render_parts.h"
#include "richtext/records/records.h"
#include "tests/support/fixtures.h"
#include "tests/support/render_harness.h"

namespace {

// The index of the end that closes the table begun at `begin`, counting
// begins and ends; records.size() when none does.
size_t CountedEnd(const std::vector<cdrecord_info*>& records, size_t begin) {
  int depth = 0;
  for (size_t i = begin; i < records.size(); ++i) {
    const uint16_t s = records[i]->record_type;
    if (IsTableBeginSignature(s)) ++depth;
    if (IsTableEndSignature(s) && --depth == 0) return i;
  }
  return records.size();
}

// The cells of the table from `begin` to `end` that belong to it, not to a
// table nested in one of them.
std::vector<size_t> OwnCells(const std::vector<cdrecord_info*>& records, size_t begin, size_t end) {
  std::vector<size_t> cells;
  int depth = 0;
  for (size_t i = begin + 1; i < end; ++i) {
    const uint16_t s = records[i]->record_type;
    if (IsTableBeginSignature(s)) ++depth;
    else if (IsTableEndSignature(s)) --depth;
    else if (depth == 0 && IsTableCellSignature(s)) cells.push_back(i);
  }
  return cells;
}

TEST(TableNavigationFixtures, EveryTableWalksFromCellToCellToTheEndThatClosesIt) {
  TARNO_REQUIRE_FIXTURES();
  testsupport::RenderHarness harness;
  size_t tables = 0;
  for (const testsupport::FixtureComposite& value :
       testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    SCOPED_TRACE(value.note->folder + " " + value.item_name);
    harness.SetComposite(value);
    const std::vector<cdrecord_info*> records = harness.Records();
    auto index_of = [&](const cdrecord_info* r) {
      for (size_t i = 0; i < records.size(); ++i)
        if (records[i] == r) return i;
      return records.size();
    };
    for (size_t begin = 0; begin < records.size(); ++begin) {
      if (!IsTableBeginSignature(records[begin]->record_type)) continue;
      ++tables;
      const size_t end = CountedEnd(records, begin);
      ASSERT_LT(end, records.size()) << "a table without its end at record " << begin;
      const std::vector<size_t> cells = OwnCells(records, begin, end);
      ASSERT_FALSE(cells.empty());
      for (size_t k = 0; k < cells.size(); ++k) {
        const cdrecord_info* cell = records[cells[k]];
        const size_t next = k + 1 < cells.size() ? cells[k + 1] : end;
        const size_t previous = k > 0 ? cells[k - 1] : begin;
        EXPECT_EQ(index_of(NextCellRecord(nullptr, cell)), next);
        EXPECT_EQ(index_of(PreviousCellRecord(nullptr, cell, 0)), previous);
        EXPECT_EQ(index_of(FindTableEnd(nullptr, cell)), end);
        EXPECT_LE(IsFirstVisibleCellInRow(nullptr, cell), 1);
        const cdrecord_info* spanning = FindSpanningCell(nullptr, cell);
        if (spanning) {
          EXPECT_EQ(index_of(FindTableEnd(nullptr, spanning)), end);
        }
      }
      EXPECT_EQ(index_of(PreviousCellRecord(nullptr, records[end], 1)), cells.back());
    }
  }
  EXPECT_GT(tables, 0u) << "the fixture notes hold tables";
}

}  // namespace
