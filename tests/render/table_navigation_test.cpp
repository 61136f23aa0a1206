// Walks over the records of a table and the tests of its cells, on small
// record lists built in memory.
#include <cstdint>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "render/render_parts.h"
#include "richtext/records/records.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_tables.h"
#include "tests/support/record_nodes.h"

namespace {

using testsupport::Bytes;
using testsupport::RecordNodeList;

constexpr uint8_t kInWord = table_cell::kBordersInWord;
constexpr uint8_t kUnderColumns = table_cell::kUnderColumnSpan;  // 0x04
constexpr uint8_t kUnderRows = table_cell::kMerged;              // 0x08

struct CellSpec {
  int row = 0;
  int column = 0;
  uint8_t flags = 0;
  int row_span = 1;
  int column_span = 1;
  uint8_t border_byte = 0;
  uint16_t border_word = 0;
};

Bytes Cell(const CellSpec& s, bool nested = false) {
  testsupport::TableCell c;
  c.row = uint8_t(s.row);
  c.column = uint8_t(s.column);
  c.flags = s.flags;
  c.row_span = uint8_t(s.row_span);
  c.column_span = uint8_t(s.column_span);
  c.border_styles = s.border_byte;
  c.border_widths = s.border_word;
  c.nested = nested;
  return testsupport::TableCellRecord(c);
}
Bytes Cell(int row, int column, uint8_t flags = 0, int row_span = 1, int column_span = 1) {
  return Cell(CellSpec{row, column, flags, row_span, column_span});
}
Bytes NestedCell(int row, int column) { return Cell(CellSpec{row, column}, true); }
Bytes Begin(bool nested = false) {
  testsupport::TableBegin b;
  b.nested = nested;
  return testsupport::TableBeginRecord(b);
}
Bytes End(bool nested = false) { return testsupport::TableEndRecord(nested); }
Bytes Text(const char* text = "x") { return testsupport::TextRecord(text); }
Bytes HeaderFlags(std::vector<uint32_t> words, uint16_t element = kSigPabReference) {
  return testsupport::DataFlagsRecord(element, words);
}

// A 2 x 2 table whose last cell holds a nested 1 x 2 table, then a text:
//  0 begin  1 (0,0)  2 text  3 (0,1)  4 text  5 (1,0)  6 (1,1)
//  7 nested begin  8 nested (0,0)  9 text  10 nested (0,1)  11 nested end
//  12 end  13 text
std::vector<Bytes> TableWithNestedLastCell() {
  return {Begin(),      Cell(0, 0),    Text(), Cell(0, 1), Text(),   Cell(1, 0), Cell(1, 1),
          Begin(true),  NestedCell(0, 0), Text(), NestedCell(0, 1), End(true), End(), Text()};
}

size_t NextIndex(const RecordNodeList& l, size_t i) { return l.IndexOf(NextCellRecord(nullptr, l[i])); }
size_t PreviousIndex(const RecordNodeList& l, size_t i, int from_end = 0) {
  return l.IndexOf(PreviousCellRecord(nullptr, l[i], from_end));
}
size_t EndIndex(const RecordNodeList& l, size_t i) { return l.IndexOf(FindTableEnd(nullptr, l[i])); }
size_t SpanningIndex(const RecordNodeList& l, size_t i) {
  return l.IndexOf(FindSpanningCell(nullptr, l[i]));
}

TEST(TableNavigation, NextCellPassesOverNestedTablesToTheOuterEnd) {
  const RecordNodeList l(TableWithNestedLastCell());
  const size_t none = l.size();
  EXPECT_EQ(NextIndex(l, 1), 3u);
  EXPECT_EQ(NextIndex(l, 3), 5u);
  EXPECT_EQ(NextIndex(l, 5), 6u);
  EXPECT_EQ(NextIndex(l, 6), 12u);  // the outer end, not the nested cells
  EXPECT_EQ(NextIndex(l, 8), 10u);
  EXPECT_EQ(NextIndex(l, 10), 11u);
  for (size_t not_a_cell : {0u, 2u, 7u, 11u, 12u, 13u}) EXPECT_EQ(NextIndex(l, not_a_cell), none);
  EXPECT_EQ(NextCellRecord(nullptr, nullptr), nullptr);
}

TEST(TableNavigation, PreviousCellStepsBackToTheBeginAndFromTheEndOnlyWithTheSwitch) {
  const RecordNodeList l(TableWithNestedLastCell());
  const size_t none = l.size();
  EXPECT_EQ(PreviousIndex(l, 12, 1), 6u);
  EXPECT_EQ(PreviousIndex(l, 12, 0), none);
  EXPECT_EQ(PreviousIndex(l, 6), 5u);
  EXPECT_EQ(PreviousIndex(l, 5), 3u);
  EXPECT_EQ(PreviousIndex(l, 3), 1u);
  EXPECT_EQ(PreviousIndex(l, 1), 0u);    // the table begin
  EXPECT_EQ(PreviousIndex(l, 8), 7u);    // the nested begin
  EXPECT_EQ(PreviousIndex(l, 11, 1), 10u);
  for (size_t not_a_cell : {0u, 2u, 7u, 13u}) EXPECT_EQ(PreviousIndex(l, not_a_cell, 1), none);
  // A table after the first passes the first one over, whole.
  std::vector<Bytes> two = TableWithNestedLastCell();
  two.push_back(Cell(0, 0));
  const RecordNodeList stray(two);
  EXPECT_EQ(PreviousIndex(stray, 14), stray.size());  // no begin of its own before it
}

TEST(TableNavigation, FindTableEndFromEveryCellOfEachLevel) {
  const RecordNodeList l(TableWithNestedLastCell());
  for (size_t cell : {1u, 3u, 5u, 6u}) EXPECT_EQ(EndIndex(l, cell), 12u) << cell;
  for (size_t cell : {8u, 10u}) EXPECT_EQ(EndIndex(l, cell), 11u) << cell;
  EXPECT_EQ(EndIndex(l, 0), l.size());
  EXPECT_EQ(EndIndex(l, 12), l.size());

  const RecordNodeList unended({Begin(), Cell(0, 0), Text(), Cell(0, 1), Begin(true), NestedCell(0, 0),
                                End(true)});
  EXPECT_EQ(EndIndex(unended, 1), unended.size());
  EXPECT_EQ(EndIndex(unended, 5), 6u);

  // Three levels deep: an end at every level belongs to its own table.
  const RecordNodeList deep({Begin(), Cell(0, 0), Begin(true), NestedCell(0, 0), Begin(true),
                             NestedCell(0, 0), End(true), NestedCell(0, 1), End(true), Cell(0, 1),
                             End()});
  EXPECT_EQ(EndIndex(deep, 1), 10u);
  EXPECT_EQ(NextIndex(deep, 1), 9u);
  EXPECT_EQ(EndIndex(deep, 3), 8u);
  EXPECT_EQ(NextIndex(deep, 3), 7u);
  EXPECT_EQ(EndIndex(deep, 5), 6u);
  EXPECT_EQ(PreviousIndex(deep, 9), 1u);
  EXPECT_EQ(PreviousIndex(deep, 7), 3u);
}

// A 3 x 3 table: a block of rows 0-1 and columns 0-1 carried by (1,1), row
// 2 spanning columns 0-2 from (2,2), and (0,2), (1,2) plain.
//  0 begin  1 (0,0)  2 (0,1)  3 (0,2)  4 (1,0)  5 (1,1)  6 (1,2)  7 (2,0)
//  8 (2,1)  9 (2,2)  10 end
std::vector<Bytes> SpannedTable() {
  return {Begin(),
          Cell(0, 0, kUnderColumns | kUnderRows),
          Cell(0, 1, kUnderColumns | kUnderRows),
          Cell(0, 2),
          Cell(1, 0, kUnderColumns),
          Cell(1, 1, 0, 2, 2),
          Cell(1, 2),
          Cell(2, 0, kUnderColumns),
          Cell(2, 1, kUnderColumns),
          Cell(2, 2, 0, 1, 3),
          End()};
}

TEST(TableNavigation, FindSpanningCellFindsTheCarrierOfTheBlockThatStartsAtTheCell) {
  const RecordNodeList l(SpannedTable());
  const size_t none = l.size();
  EXPECT_EQ(SpanningIndex(l, 1), 5u);   // top-left of the 2 x 2 block
  EXPECT_EQ(SpanningIndex(l, 7), 9u);   // start of the 1 x 3 row
  EXPECT_EQ(SpanningIndex(l, 3), 3u);   // under no span: the cell itself
  EXPECT_EQ(SpanningIndex(l, 5), 5u);   // a carrier lies under no span
  EXPECT_EQ(SpanningIndex(l, 2), none);  // inside a block, not at its start
  EXPECT_EQ(SpanningIndex(l, 8), none);
  EXPECT_EQ(SpanningIndex(l, 0), none);  // not a cell
  EXPECT_EQ(SpanningIndex(l, 10), none);

  // The carrier must come before the table end; one in a nested table or a
  // later table does not count.
  const RecordNodeList cut({Begin(), Cell(0, 0, kUnderColumns), Begin(true), Cell(CellSpec{0, 1, 0, 1, 2}, true),
                            End(true), End(), Begin(), Cell(0, 1, 0, 1, 2), End()});
  EXPECT_EQ(SpanningIndex(cut, 1), cut.size());
}

TEST(TableNavigation, CellSpanMatchesTheSameCellOrABlockStartingThere) {
  const RecordNodeList l(SpannedTable());
  struct Case {
    size_t a, b;
    int expected;
  } cases[] = {
      {3, 3, 1},   // 1 x 1 with itself
      {5, 5, 0},   // a 2 x 2 carrier with itself
      {1, 5, 1},   // the block's start and its carrier
      {2, 5, 0},   // inside the block
      {4, 5, 0},
      {7, 9, 1},   // the row span
      {3, 6, 0},   // two plain cells
      {0, 0, 0},   // not cells
      {1, 10, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CellSpanMatches(nullptr, l[c.a], l[c.b]), c.expected) << c.a << " " << c.b;
}

TEST(TableNavigation, FirstVisibleCellOfEachRow) {
  const RecordNodeList l(SpannedTable());
  struct Case {
    size_t cell;
    int expected;
  } cases[] = {
      {1, 1}, {4, 1}, {7, 1},  // column 0
      {2, 1},                  // only hidden cells before it in its row
      {6, 1},                  // (1,2): the block's cells before it are not written in row 1
      {8, 1},
      {9, 1},
      {0, 0}, {10, 0},         // not cells
  };
  for (const Case& c : cases) EXPECT_EQ(IsFirstVisibleCellInRow(nullptr, l[c.cell]), c.expected) << c.cell;

  const RecordNodeList plain({Begin(), Cell(0, 0), Text(), Cell(0, 1), Cell(1, 0), Cell(1, 1), End()});
  EXPECT_EQ(IsFirstVisibleCellInRow(nullptr, plain[3]), 0);  // (0,0) is written before it
  EXPECT_EQ(IsFirstVisibleCellInRow(nullptr, plain[5]), 0);

  // A cell after a written cell that spans columns (not in column 0, one row high).
  const RecordNodeList wide({Begin(), Cell(0, 0, kUnderColumns), Cell(0, 1, kUnderColumns, 1, 2),
                             Cell(0, 2), End()});
  EXPECT_EQ(IsFirstVisibleCellInRow(nullptr, wide[3]), 0);
  EXPECT_EQ(IsFirstVisibleCellInRow(nullptr, wide[2]), 1);

  // A cell with no table begin before it: the walk ends at the list's start.
  const RecordNodeList headless({Cell(0, 0, kUnderColumns), Cell(0, 1), End()});
  EXPECT_EQ(IsFirstVisibleCellInRow(nullptr, headless[1]), 1);
}

TEST(TableNavigation, RowStartsHiddenWhenTheRowEndsBeforeTheCellThatSpansIt) {
  struct Case {
    const char* name;
    std::vector<Bytes> records;
    int expected;
  } cases[] = {
      {"row covered from below", {Begin(), Cell(0, 0, kUnderRows), Cell(0, 1, kUnderRows), Cell(1, 0), End()}, 1},
      {"spanned from its own start",
       {Begin(), Cell(0, 0, kUnderColumns), Cell(0, 1, 0, 1, 2), Cell(1, 0), End()}, 0},
      {"a carrier with no candidate",
       {Begin(), Cell(0, 0, kUnderRows), Cell(0, 1, 0, 2, 1), Cell(1, 0), End()}, 0},
      {"a later candidate spanned",
       {Begin(), Cell(0, 0, kUnderRows), Cell(0, 1, kUnderColumns), Cell(0, 2, 0, 1, 2), Cell(1, 0), End()},
       0},
      {"the candidate dropped by a wide cell",
       {Begin(), Cell(0, 0, kUnderColumns), Cell(0, 1, kUnderColumns | kUnderRows), Cell(0, 2, kUnderRows, 1, 2),
        Cell(0, 3, kUnderRows), Cell(1, 0), End()},
       1},
      {"the table ends in the row", {Begin(), Cell(0, 0, kUnderRows), Cell(0, 1), End()}, 0},
      {"not under a span", {Begin(), Cell(0, 0), Cell(1, 0), End()}, 0},
      {"not in column 0", {Begin(), Cell(0, 1, kUnderRows), Cell(1, 0), End()}, 0},
  };
  for (const Case& c : cases) {
    const RecordNodeList l(c.records);
    EXPECT_EQ(RowStartsHidden(nullptr, l[1]), c.expected) << c.name;
  }
  const RecordNodeList l(cases[0].records);
  EXPECT_EQ(RowStartsHidden(nullptr, l[0]), 0);
}

TEST(TableNavigation, CellBorderWidthReadsTheWordOrTheByteByTheFlag) {
  // Byte: left 1, right 2, top 3, bottom 0. Word: left 4, right 5, top 6, bottom 7.
  const CellSpec spec{0, 0, 0, 1, 1, 0x39, 0x7654};
  CellSpec word_spec = spec;
  word_spec.flags = kInWord;
  const RecordNodeList l({Cell(spec), Cell(word_spec), Text()});
  const uint16_t sides[] = {kBorderSideLeft, kBorderSideRight, kBorderSideTop, kBorderSideBottom};
  const int from_byte[] = {1, 2, 3, 0}, from_word[] = {4, 5, 6, 7};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(CellBorderWidth(l[0], sides[i]), from_byte[i]) << i;
    EXPECT_EQ(CellBorderWidth(l[1], sides[i]), from_word[i]) << i;
  }
  EXPECT_EQ(CellBorderWidth(l[1], 0x00FF), 0);
  EXPECT_EQ(CellBorderWidth(l[2], kBorderSideLeft), 0);
}

// Widths of one cell, all four sides the same, old style (byte) or new (word).
CellSpec Bordered(int row, int column, int width, bool in_word, uint8_t flags = 0, int row_span = 1,
                  int column_span = 1) {
  CellSpec s{row, column, flags, row_span, column_span};
  if (in_word) {
    s.flags |= kInWord;
    s.border_word = uint16_t(width * 0x1111);
  } else {
    s.border_byte = uint8_t(width * 0x55);
  }
  return s;
}

TEST(TableNavigation, CompareNeighbourCellBorderOnEachSide) {
  // 2 x 2: (0,0) old style 1, (0,1) new style 1, (1,0) new style 3 with a
  // nested table of width-9 cells, (1,1) old style 2.
  const RecordNodeList l({Begin(), Cell(Bordered(0, 0, 1, false)), Cell(Bordered(0, 1, 1, true)),
                          Cell(Bordered(1, 0, 3, true)), Begin(true), Cell(Bordered(0, 0, 9, true), true),
                          Cell(Bordered(1, 0, 9, true), true), End(true), Cell(Bordered(1, 1, 2, false)),
                          End()});
  struct Case {
    size_t cell;
    uint16_t side;
    int width;
    int expected;
    int out;  // -1: left untouched
  } cases[] = {
      {1, kBorderSideLeft, 5, 1, -1},    // column 0: no neighbour
      {1, kBorderSideTop, 5, 1, -1},     // row 0
      {2, kBorderSideLeft, 1, 1, -1},    // old style 1 and new style 1 are equal
      {2, kBorderSideLeft, 2, 0, 1},
      {1, kBorderSideRight, 3, 0, 1},
      {2, kBorderSideRight, 3, 1, -1},   // the next cell is in another row
      {8, kBorderSideLeft, 2, 0, 3},     // (1,0), past its nested table
      {8, kBorderSideTop, 1, 1, -1},     // (0,1) above, passing (1,0)
      {8, kBorderSideTop, 2, 0, 1},
      {1, kBorderSideBottom, 2, 0, 3},   // (1,0) below, passing (0,1)
      {3, kBorderSideBottom, 2, 1, -1},  // the last row: the table end
      {3, kBorderSideTop, 1, 1, -1},
      {3, kBorderSideRight, 0, 0, 2},    // past the nested table to (1,1)
      {1, 0x00FF, 7, 1, -1},             // not a side
      {0, kBorderSideLeft, 7, 1, -1},    // not a cell
  };
  for (const Case& c : cases) {
    int out = -1;
    EXPECT_EQ(CompareNeighbourCellBorder(nullptr, l[c.cell], c.side, c.width, &out, 1), c.expected)
        << c.cell << " " << c.side;
    EXPECT_EQ(out, c.out) << c.cell << " " << c.side;
  }
  EXPECT_EQ(CompareNeighbourCellBorder(nullptr, l[2], kBorderSideLeft, 4, nullptr, 0), 0);
}

TEST(TableNavigation, CompareNeighbourCellBorderResolvesAHiddenNeighbourOnlyWhenAsked) {
  // Row 0: (0,0) hidden under the column span carried by (0,1) (width 4);
  // row 1: (1,0) width 1, (1,1) width 1. Above (1,0) lies the hidden (0,0),
  // width 2, whose block is carried by (0,1).
  const RecordNodeList l({Begin(), Cell(Bordered(0, 0, 2, true, kUnderColumns)),
                          Cell(Bordered(0, 1, 4, true, 0, 1, 2)), Cell(Bordered(1, 0, 1, true)),
                          Cell(Bordered(1, 1, 1, true)), End()});
  int out = 0;
  EXPECT_EQ(CompareNeighbourCellBorder(nullptr, l[3], kBorderSideTop, 2, &out, 0), 1);
  EXPECT_EQ(CompareNeighbourCellBorder(nullptr, l[3], kBorderSideTop, 2, &out, 1), 0);
  EXPECT_EQ(out, 4);
  // A hidden neighbour with no carrier stays itself.
  const RecordNodeList lone({Begin(), Cell(Bordered(0, 0, 2, true, kUnderRows)), Cell(Bordered(1, 0, 1, true)),
                             End()});
  EXPECT_EQ(CompareNeighbourCellBorder(nullptr, lone[2], kBorderSideTop, 2, &out, 1), 1);
}

TEST(TableNavigation, AllColumnBitsSet) {
  struct Case {
    const char* name;
    uint8_t columns;
    uint32_t low, high;
    int expected;
  } cases[] = {
      {"no columns", 0, 0, 0, 1},
      {"three set", 3, 0x7, 0, 1},
      {"middle missing", 3, 0x5, 0, 0},
      {"forty set", 40, 0xFFFFFFFF, 0xFF, 1},
      {"column 39 missing", 40, 0xFFFFFFFF, 0x7F, 0},
      {"count above 64 reads 64", 200, 0xFFFFFFFF, 0xFFFFFFFF, 1},
  };
  for (const Case& c : cases) {
    const Bytes r = testsupport::PreTableRecordWithSizing(c.columns, c.low, c.high);
    EXPECT_EQ(AllColumnBitsSet(r.data(), uint32_t(r.size())), c.expected) << c.name;
  }
  EXPECT_EQ(AllColumnBitsSet(nullptr, 44), 0);
  const Bytes three = testsupport::PreTableRecordWithSizing(3, 0x7, 0);
  EXPECT_EQ(AllColumnBitsSet(three.data(), 12), 0);   // the bits cut off
  EXPECT_EQ(AllColumnBitsSet(three.data(), 9), 0);    // the count cut off
  const Bytes empty = testsupport::PreTableRecordWithSizing(0, 0, 0);
  EXPECT_EQ(AllColumnBitsSet(empty.data(), 10), 1);
  const Bytes thirty_three = testsupport::PreTableRecordWithSizing(33, 0xFFFFFFFF, 1);
  EXPECT_EQ(AllColumnBitsSet(thirty_three.data(), 16), 0);  // the high word cut off
}

TEST(TableNavigation, FindCellDataFlagsReadsOnlyTheCellsOwnParagraphs) {
  struct Case {
    const char* name;
    std::vector<Bytes> records;  // the cell first; the walk starts after it
    uint32_t expected;
  } cases[] = {
      {"header word", {Cell(0, 0), Text(), HeaderFlags({0x4, 0x2, 0x1}), Text(), End()}, 0x2},
      {"none", {Cell(0, 0), Text(), Cell(0, 1), End()}, 0},
      {"another element type", {Cell(0, 0), HeaderFlags({0x1}, kSigGraphic), End()}, 0},
      {"inside a nested table",
       {Cell(0, 0), Begin(true), NestedCell(0, 0), HeaderFlags({0x1}), End(true), Text(), End()}, 0},
      {"after a nested table",
       {Cell(0, 0), Begin(true), NestedCell(0, 0), End(true), HeaderFlags({0x3}), End()}, 0x3},
      {"in the next cell", {Cell(0, 0), Text(), Cell(0, 1), HeaderFlags({0x1}), End()}, 0},
      {"after the table end", {Cell(0, 0), End(), HeaderFlags({0x1})}, 0},
      {"a later record with the bit", {Cell(0, 0), HeaderFlags({0x8}), HeaderFlags({0x1}), End()}, 0x1},
  };
  for (const Case& c : cases) {
    const RecordNodeList l(c.records);
    EXPECT_EQ(FindCellDataFlags(l[1]), c.expected) << c.name;
  }
  // A count past the record's end reads only the words that are there.
  Bytes lying = HeaderFlags({0x4});
  lying[2] = 40;
  const RecordNodeList l({Cell(0, 0), lying, End()});
  EXPECT_EQ(FindCellDataFlags(l[1]), 0u);
  EXPECT_EQ(FindCellDataFlags(nullptr), 0u);
}

TEST(TableNavigation, ShortCellRecordsReadMissingFieldsAsZero) {
  Bytes cell = Cell(CellSpec{3, 2, kUnderColumns | kInWord, 1, 2, 0xFF, 0xFFFF});
  const RecordNodeList l({Begin(), Bytes(cell.begin(), cell.begin() + 4), Bytes(cell.begin(), cell.begin() + 12),
                          Bytes(cell.begin(), cell.begin() + 2), End()});
  const table_cell_view four = ReadTableCell(l[1]);
  EXPECT_EQ(four.row, 3);
  EXPECT_EQ(four.column, 2);
  EXPECT_EQ(four.flags, 0);
  EXPECT_EQ(four.row_span, 1);  // a missing span counts as 1, as a stored 0 does
  EXPECT_EQ(CellBorderWidth(l[2], kBorderSideLeft), 0);  // flag present, word cut off
  EXPECT_EQ(ReadTableCell(l[3]).row, 0);
  EXPECT_EQ(NextIndex(l, 1), 2u);
  EXPECT_EQ(EndIndex(l, 3), 4u);
}

TEST(TableNavigation, SpansStoredAs0CountAs1) {
  // Older tables store 0 for a cell that spans nothing.
  const RecordNodeList l({Begin(), Cell(0, 0, 0, 0, 0), Cell(0, 1, 0, 0, 0), Cell(1, 0, 0, 0, 0), End()});
  EXPECT_EQ(CellSpanMatches(nullptr, l[1], l[1]), 1);
  EXPECT_EQ(IsFirstVisibleCellInRow(nullptr, l[1]), 1);
  EXPECT_EQ(IsFirstVisibleCellInRow(nullptr, l[2]), 0);
  EXPECT_EQ(IsFirstVisibleCellInRow(nullptr, l[3]), 1);
}

// Every node of the list is null or lies in the list.
bool InList(const RecordNodeList& l, const cdrecord_info* r) { return !r || l.IndexOf(r) < l.size(); }

Bytes RandomRecord(std::mt19937& random) {
  const auto pick = [&](int n) { return int(random() % unsigned(n)); };
  Bytes r;
  switch (pick(9)) {
    case 0: r = Begin(pick(2)); break;
    case 1: r = End(pick(2)); break;
    case 2:
    case 3:
      r = Cell(CellSpec{pick(4), pick(4), uint8_t(random()), pick(4), pick(4), uint8_t(random()),
                        uint16_t(random())},
               pick(2));
      break;
    case 4: r = HeaderFlags({uint32_t(random()), uint32_t(random())}, pick(3) ? kSigPabReference : 0); break;
    case 5: r = testsupport::PreTableRecordWithSizing(uint8_t(random()), uint32_t(random()), uint32_t(random())); break;
    case 6: r = testsupport::PlainRecord(uint16_t(random()), uint32_t(pick(20))); break;
    default: r = Text(); break;
  }
  if (pick(3) == 0) r.resize(size_t(pick(int(r.size()) + 1)));
  else if (pick(8) == 0 && r.size() > 3) r[2] = uint8_t(random());  // a count or a field that lies
  return r;
}

TEST(TableNavigation, RandomAndTruncatedRecordListsAnswerWithinTheList) {
  std::mt19937 random(115);
  const uint16_t sides[] = {kBorderSideLeft, kBorderSideRight, kBorderSideTop, kBorderSideBottom, 0x1234};
  for (int round = 0; round < 3000; ++round) {
    RecordNodeList l;
    const int count = 1 + int(random() % 40);
    for (int i = 0; i < count; ++i) {
      const Bytes r = RandomRecord(random);
      l.Add(r, uint16_t(random() % 3 ? kSigTableCell : kSigTableBegin + random() % 47));
    }
    for (size_t i = 0; i < l.size(); ++i) {
      cdrecord_info* r = l[i];
      cdrecord_info* next = NextCellRecord(nullptr, r);
      ASSERT_TRUE(InList(l, next));
      if (next) {
        EXPECT_GT(l.IndexOf(next), i);
        EXPECT_TRUE(IsTableCellSignature(next->record_type) || IsTableEndSignature(next->record_type));
      }
      for (int from_end : {0, 1}) {
        cdrecord_info* previous = PreviousCellRecord(nullptr, r, from_end);
        ASSERT_TRUE(InList(l, previous));
        if (previous) {
          EXPECT_LT(l.IndexOf(previous), i);
        }
      }
      cdrecord_info* end = FindTableEnd(nullptr, r);
      ASSERT_TRUE(InList(l, end));
      if (end) {
        EXPECT_TRUE(IsTableEndSignature(end->record_type));
      }
      cdrecord_info* spanning = FindSpanningCell(nullptr, r);
      ASSERT_TRUE(InList(l, spanning));
      if (spanning) {
        EXPECT_GE(l.IndexOf(spanning), i);
      }
      EXPECT_LE(CellSpanMatches(nullptr, r, l[random() % l.size()]), 1);
      EXPECT_LE(IsFirstVisibleCellInRow(nullptr, r), 1);
      EXPECT_LE(RowStartsHidden(nullptr, r), 1);
      for (uint16_t side : sides) {
        int out = -1;
        const int same = CompareNeighbourCellBorder(nullptr, r, side, int(random() % 16), &out, int(random() % 2));
        EXPECT_TRUE(same == 1 || (out >= 0 && out <= 15)) << same << " " << out;
        EXPECT_LE(CellBorderWidth(r, side), 15);
      }
      EXPECT_LE(AllColumnBitsSet(r->data, r->record_length), 1);
      const uint32_t flags = FindCellDataFlags(r);
      EXPECT_TRUE(flags == 0 || (flags & 3) != 0);
    }
  }
}

}  // namespace
