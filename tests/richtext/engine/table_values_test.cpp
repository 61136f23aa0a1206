// Table values through the chunk's gateway: the row-sort keys of SortByRow
// and Sort, fit to window, merge margins, cell colour and row labels.
#include <cstring>
#include <string>
#include <vector>

#include "richtext/model/chunk_context.h"
#include "tests/richtext/engine/values2_util.h"

namespace enginetest {
namespace {

using namespace testsupport;

using Rows = std::vector<std::vector<std::string>>;

// A table of text cells; a cell text "<nested>" holds a nested table of two
// rows instead.
void AddTable(CdStream& body, const Rows& rows, uint16_t fraction = 0, bool nested = false) {
  // Both counts are stored in one byte, so the 300-row table below declares 300 - 256 = 44 rows.
  // The column count comes from the first row, so a table needs at least one row. A nested table
  // gets no such record.
  if (!nested) body.Add(PreTableBeginRecord(uint8_t(rows.size()), uint8_t(rows[0].size())));
  TableBegin begin;
  begin.nested = nested;
  body.Add(TableBeginRecord(begin));
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t col = 0; col < rows[r].size(); ++col) {
      TableCell cell;
      // The row number wraps as well: row 256 is written as 0 again. Neighbouring rows still
      // differ, because 255 is followed by 0.
      cell.row = uint8_t(r);
      cell.column = uint8_t(col);
      cell.nested = nested;
      cell.fractional_width = fraction;
      body.Add(TableCellRecord(cell));
      // Every cell starts with a paragraph reference, so an empty text leaves a cell that holds
      // the reference and no text record.
      body.Add(PabReferenceRecord(1));
      // The nested call writes its own begin, cells and end inside the open cell. Its numbering
      // starts again at row 0, column 0, so the outer and inner tables both have a cell with those
      // numbers.
      if (rows[r][col] == "<nested>")
        AddTable(body, {{"n1"}, {"n2"}}, 0, true);
      else if (!rows[r][col].empty())
        body.Add(TextRecord(rows[r][col]));
    }
  }
  body.Add(TableEndRecord(nested));
}

// A nested table of the cells given, each holding a text.
void AddNestedCells(CdStream& body, std::vector<TableCell> cells) {
  // The cells are taken by value, so marking them nested leaves the caller's cells as they were.
  // Row, column and margins are written as given, which lets a caller repeat the numbers of an
  // outer cell.
  TableBegin inner;
  inner.nested = true;
  body.Add(TableBeginRecord(inner));
  for (TableCell& cell : cells) {
    cell.nested = true;
    body.Add(TableCellRecord(cell)).Add(TextRecord("t"));
  }
  body.Add(TableEndRecord(true));
}

// Text stands on both sides of the table, so the table is neither the first nor the last thing in
// the item.
CdStream TableBody(const Rows& rows, uint16_t fraction = 0) {
  CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("before")};
  AddTable(body, rows, fraction);
  return body.Add(ParagraphRecord()).Add(PabReferenceRecord(1)).Add(TextRecord("after"));
}

class TableValues : public ValuesTest {
 protected:
  // Returns each sort entry as its key and its fixed flag, in the order of the entries. The key is
  // built from pointer and length, so it does not depend on a terminator. The keys belong to the
  // context in last_, so call this after the request that fills them.
  std::vector<std::pair<std::string, int>> Keys() const {
    std::vector<std::pair<std::string, int>> out;
    const ChunkContext* context = last_->Context;
    for (uint16_t i = 0; i < context->SortKeyCount; ++i)
      out.emplace_back(std::string(context->SortKeys[i].key, context->SortKeys[i].key_length),
                       context->SortKeys[i].fixed);
    return out;
  }
};

// A heading row keeps its place in the list but has an empty key and the fixed flag 1. For the
// other rows the key is the text of the sort column's cell, or of a later cell when that one has
// none. In the last case the first cell holds only a nested table, so the key is "k1" and not
// "n1".
TEST_F(TableValues, SortByRowKeysEveryRowOnce) {
  const struct {
    const char* name;
    Rows rows;
    int32_t column;  // sort column - 1
    int32_t headings;
    std::vector<std::pair<std::string, int>> keys;
  } cases[] = {
      {"a heading row stays with an empty key", {{"Name", "Size"}, {"b", "2"}, {"a", "1"}}, 0, 1,
       {{"", 1}, {"b", 0}, {"a", 0}}},
      {"an empty first cell takes a later cell's text", {{"x", "1"}, {"", "later"}}, 0, 0, {{"x", 0}, {"later", 0}}},
      {"the second column", {{"x", "1"}, {"y", "2"}}, 1, 0, {{"1", 0}, {"2", 0}}},
      {"rows of a nested table get no entry", {{"<nested>", "k1"}, {"z", "k2"}}, 0, 0, {{"k1", 0}, {"z", 0}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    UseRecords(TableBody(k.rows));
    ASSERT_EQ(Ask("Table 1", kActionSortKeysByRow, k.column, k.headings, "TEXT", nullptr, 1), 0);
    EXPECT_EQ(Keys(), k.keys);
  }
}

// More rows than a byte can count: neither the declared row count nor the cells' wrapped row
// numbers may limit or merge the entries.
TEST_F(TableValues, SortByRowKeysATableOfThreeHundredRows) {
  Rows rows;
  for (int i = 0; i < 300; ++i) rows.push_back({"row" + std::to_string(i), "v"});
  UseRecords(TableBody(rows));
  ASSERT_EQ(Ask("Table 1", kActionSortKeysByRow, 0, 0, "TEXT"), 0);
  const auto keys = Keys();
  ASSERT_EQ(keys.size(), 300u);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(keys[size_t(i)].first, "row" + std::to_string(i));
  // Each entry's records run up to the next row's first cell.
  const ChunkContext* context = last_->Context;
  // With no gap and no overlap between neighbours, each record between the first and last entry
  // belongs to exactly one row, so reordering the entries neither drops nor repeats one.
  for (uint16_t i = 1; i < context->SortKeyCount; ++i)
    EXPECT_EQ(context->SortKeys[i - 1].last_record + 1, context->SortKeys[i].first_record);
}

// With SECTION as the argument the key is the text in the row's 0xFFAC record, not the text record
// "in section" behind it. The keys come out in row order, Beta before Alpha: this action collects
// them and does not sort.
TEST_F(TableValues, SortKeysOfRowsBySection) {
  ByteWriter w;
  w.U32(0).U32(0x0A000001).Text("Beta");
  CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("x")};
  body.Add(PreTableBeginRecord(2, 1)).Add(TableBeginRecord());
  TableCell cell;
  body.Add(TableCellRecord(cell)).Add(Record(0xFFAC, w.Take())).Add(TextRecord("in section"));
  cell.row = 1;
  ByteWriter w2;
  w2.U32(0).U32(0x0A000001).Text("Alpha");
  body.Add(TableCellRecord(cell)).Add(Record(0xFFAC, w2.Take())).Add(TableEndRecord());
  UseRecords(body);
  ASSERT_EQ(Ask("Table 1; Row *", kActionSortKeys, 0, 0, nullptr, "SECTION"), 0);
  EXPECT_EQ(Keys(), (std::vector<std::pair<std::string, int>>{{"Beta", 0}, {"Alpha", 0}}));
}

// The two cells of a row have equal shares, 14400 of 28800 together, so each gets 8640 * 14400 /
// 28800 = 4320 of the table width. The cells are built without margins of their own, so the values
// checked come from the set action.
TEST_F(TableValues, FitToWindowRecomputesMarginsFromTheWidthShares) {
  UseRecords(TableBody({{"a", "b"}, {"c", "d"}}, 14400));
  item_->Backend->ForceToWindow = 1;
  item_->DefaultTableWidth = 8640;
  ASSERT_EQ(Ask("Table 1", kActionTableFitToWindowRead), 0);
  EXPECT_EQ(Scratch1(), "FALSE");
  ASSERT_EQ(Ask("Table 1", kActionTableFitToWindowSet, 2347, 1), 0);
  const std::vector<Bytes> stored = StoredRecords();
  const std::vector<Bytes> cells = OfSignature(stored, 164);
  ASSERT_EQ(cells.size(), 4u);
  for (size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE(i);
    // The words at offsets 4 and 6 of a cell record are its left and right margins.
    const uint16_t left = WordAt(cells[i], 4), right = WordAt(cells[i], 6);
    EXPECT_EQ(right - left, 4320);
    // Cells are stored row by row, so an odd index is the second column, which starts where the
    // first one ends.
    EXPECT_EQ(left, i % 2 ? 4320 : 0);
  }
  // Comparing with the whole mask requires both bits to be set; the check after switching off
  // requires both to be clear. The call to at(0) throws when the record is missing, so the test
  // cannot pass without it.
  EXPECT_EQ(DwordAt(OfSignature(stored, 0xFFFB).at(0), 4) & 0x41u, 0x41u);
  EXPECT_EQ(WordAt(OfSignature(stored, 163).at(0), 12) & 1, 1);
  ASSERT_EQ(Ask("Table 1", kActionTableFitToWindowRead), 0);
  EXPECT_EQ(Scratch1(), "TRUE");
  ASSERT_EQ(Ask("Table 1", kActionTableFitToWindowSet, 2347, 0), 0);
  EXPECT_EQ(DwordAt(OfSignature(StoredRecords(), 0xFFFB).at(0), 4) & 0x41u, 0u);
}

// Three equal shares of 8640 are 2880 each, so the cells run 0 to 2880, 2880 to 5760 and 5760 to
// 8640. The nested table lies between the first cell and the second, and its end must not stop the
// refit or shift the running left margin.
TEST_F(TableValues, FitToWindowGoesOnRefittingTheCellsAfterANestedTable) {
  UseRecords(TableBody({{"<nested>", "b", "c"}}, 9600));
  item_->Backend->ForceToWindow = 1;
  item_->DefaultTableWidth = 8640;
  ASSERT_EQ(Ask("Table 1", kActionTableFitToWindowSet, 2347, 1), 0);
  const std::vector<Bytes> cells = OfSignature(StoredRecords(), 164);
  // Nested cells have the signature 208, not 164, so only the three cells of the outer table are
  // counted here.
  ASSERT_EQ(cells.size(), 3u);
  for (size_t i = 0; i < cells.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(WordAt(cells[i], 4), 2880 * i);
    EXPECT_EQ(WordAt(cells[i], 6), 2880 * (i + 1));
  }
}

TEST_F(TableValues, MergeMarginsComeFromTheRangesFirstCellOnly) {
  CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("x")};
  body.Add(PreTableBeginRecord(2, 3)).Add(TableBeginRecord());
  for (uint8_t r = 0; r < 2; ++r)
    for (uint8_t col = 0; col < 3; ++col) {
      TableCell cell;
      cell.row = r;
      cell.column = col;
      // Each cell gets its own margins, so a wrong cell shows up in the result. Row index 1 and
      // column index 2 give 100 + 20 = 120 on the left and 121 on the right.
      cell.left = uint16_t(100 * r + 10 * col);
      cell.right = uint16_t(cell.left + 1);
      body.Add(TableCellRecord(cell)).Add(TextRecord("t"));
    }
  UseRecords(body.Add(TableEndRecord()));
  // Row and column are passed counting from 1, while the cell records count from 0: 2, 3 means the
  // cell with row 1 and column 2.
  ASSERT_EQ(Ask("Table 1", kActionMergeMargins, 2, 3), 0);
  EXPECT_EQ(session_.Globals->merge_margin_left, 120);
  EXPECT_EQ(session_.Globals->merge_margin_right, 121);
}

// A nested table in the range's first cell has a cell of the same row and
// column: the margins are still those of the table's own cell.
TEST_F(TableValues, MergeMarginsComeFromTheTablesOwnCellNotANestedOne) {
  CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("x")};
  body.Add(PreTableBeginRecord(2, 1)).Add(TableBeginRecord());
  for (uint8_t r = 0; r < 2; ++r) {
    TableCell cell;
    cell.row = r;
    cell.left = uint16_t(100 + r);
    cell.right = uint16_t(200 + r);
    body.Add(TableCellRecord(cell)).Add(TextRecord("t"));
    if (r == 0) continue;
    TableCell nested;
    nested.left = 7;
    nested.right = 9;
    TableCell second = nested;
    // This nested cell has the same row and column as the outer cell around it and comes later in
    // the records. A search by numbers alone that kept the last match would return 7 and 9 instead
    // of 101 and 201.
    second.row = 1;
    AddNestedCells(body, {nested, second});
  }
  UseRecords(body.Add(TableEndRecord()));
  ASSERT_EQ(Ask("Table 1", kActionMergeMargins, 2, 1), 0);
  EXPECT_EQ(session_.Globals->merge_margin_left, 101);
  EXPECT_EQ(session_.Globals->merge_margin_right, 201);
}

TEST_F(TableValues, CellColourWithoutAColourIsNotFound) {
  UseRecords(TableBody({{"a"}}));
  // The read reports a missing colour through this flag and still returns 0, so the flag must
  // start out clear for the check to mean anything.
  ClearCellColourFound(&session_);
  ASSERT_EQ(Ask("Table 1", kActionCellColorRead), 0);
  EXPECT_EQ(CellColourFound(&session_), 0);
  // The buffer starts with other text, so the empty result proves that the call wrote to it.
  char colour[16] = "junk";
  Chunk("Table 1; Row 1; Column 1")->GetPropertyText("CellColor", colour, sizeof colour);
  EXPECT_STREQ(colour, "");
  CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("x")};
  TableCell cell;
  cell.flags = 3;
  cell.background = 7;
  body.Add(PreTableBeginRecord(1, 1)).Add(TableBeginRecord()).Add(TableCellRecord(cell)).Add(TextRecord("t"));
  UseRecords(body.Add(TableEndRecord()));
  ASSERT_EQ(Ask("Table 1", kActionCellColorRead), 0);
  EXPECT_EQ(CellColourFound(&session_), 1);
  EXPECT_EQ(session_.Globals->ColorIndex, 7);
  Chunk("Table 1; Row 1; Column 1")->GetPropertyText("CellColor", colour, sizeof colour);
  // Seven characters are the '#' and six more; the digits themselves are not checked.
  EXPECT_EQ(std::strlen(colour), 7u);
  EXPECT_EQ(colour[0], '#');
  RAZAviZiredod other;  // the flag is this session's alone
  EXPECT_EQ(CellColourFound(&other), 0);
}

TEST_F(TableValues, RowLabelsAreWrittenOncePerRowAndCut) {
  UseRecords(TableBody({{"a", "b"}, {"c", "d"}, {"e", "f"}}));
  const std::string label(200, 'L');
  ASSERT_EQ(Set("Table 1", kActionRowLabel, label, 2608), 0);
  std::vector<Bytes> stored = StoredRecords();
  const std::vector<Bytes> names = OfSignature(stored, 0xFFE3);
  // Six cells but three labels: one for each row, not one for each cell.
  ASSERT_EQ(names.size(), 3u);
  for (const Bytes& name : names) {
    ASSERT_EQ(name.size(), 140u);
    // The 200 letters are cut to 127, which fill bytes 4 to 130; byte 131 is the terminator. The
    // record is 140 bytes long whatever the length of the label, as the short one written later
    // replaces it in place.
    EXPECT_EQ(std::string(name.begin() + 4, name.begin() + 131), std::string(127, 'L'));
    EXPECT_EQ(name[131], 0);
  }
  // Each label stands at the end of its row's first cell.
  for (size_t i = 0; i + 1 < stored.size(); ++i)
    if (SigOf(stored[i]) == 0xFFE3) {
      // In a table of two columns the record behind the label is the row's second cell, which
      // shows that the label closes the first one.
      EXPECT_EQ(SigOf(stored[i + 1]), 164);
    }
  ASSERT_EQ(Ask("Table 1", kActionRowLabelRead), 0);
  EXPECT_EQ(Scratch1(), std::string(127, 'L'));
  // Setting again changes the labels in place.
  ASSERT_EQ(Set("Table 1", kActionRowLabel, "short", 2608), 0);
  stored = StoredRecords();
  // Still three records: a second label is not added beside the first.
  ASSERT_EQ(OfSignature(stored, 0xFFE3).size(), 3u);
  ASSERT_EQ(Ask("Table 1", kActionRowLabelRead), 0);
  EXPECT_EQ(Scratch1(), "short");
}

// A table of "t" cells; each row's first cell may hold a row label "old"
// and a nested table of one row and two columns.
CdStream LabelTable(uint8_t rows, uint8_t columns, bool labelled, bool nested) {
  CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("x")};
  body.Add(PreTableBeginRecord(rows, columns)).Add(TableBeginRecord());
  for (uint8_t r = 0; r < rows; ++r)
    for (uint8_t col = 0; col < columns; ++col) {
      TableCell cell;
      cell.row = r;
      cell.column = col;
      body.Add(TableCellRecord(cell)).Add(TextRecord("t"));
      if (col != 0) continue;
      // Three letters and 133 zeros make 136 bytes, which with the four bytes before the text give
      // the 140 bytes of a label record. The old label stands before the nested table, not at the
      // end of the cell.
      if (labelled) body.Add(Record(0xFFE3, ByteWriter().Text("old").Zeros(133).Take()));
      if (!nested) continue;
      TableCell second;
      second.column = 1;
      AddNestedCells(body, {TableCell{}, second});
    }
  return body.Add(TableEndRecord()).Add(TextRecord("after"));
}

// The records as letters: B table begin, C cell, E table end, L row label,
// t text.
std::string Shape(const std::vector<Bytes>& records) {
  std::string out;
  // Top-level and nested records share a letter, and records of other kinds, such as paragraph
  // references, are left out. The result shows order and nesting only.
  for (const Bytes& r : records) switch (SigOf(r)) {
      case 163: case 207: out += 'B'; break;
      case 164: case 208: out += 'C'; break;
      case 165: case 209: out += 'E'; break;
      case 0xFFE3: out += 'L'; break;
      case 0xFF85: out += 't'; break;
      default: break;
    }
  return out;
}

// A new label goes behind everything in the first cell, so "CtBCtCtEL" has it after the nested
// table's end. An old label is rewritten where it stands, so "CtLBCtCtE" keeps it before the
// nested table. The nested rows get none in either case, and "Row 2" limits the change to that
// row.
TEST_F(TableValues, RowLabelsStayInTheFirstCellOfEachRow) {
  const struct {
    const char* definition;
    uint8_t rows, columns;
    bool labelled, nested;
    const char* shape;
  } cases[] = {
      {"Table 1", 3, 1, false, false, "tBCtLCtLCtLEt"},
      {"Table 1; Row *", 3, 1, false, false, "tBCtLCtLCtLEt"},
      {"Table 1; Row 2", 3, 1, false, false, "tBCtCtLCtEt"},
      {"Table 1", 2, 2, false, false, "tBCtLCtCtLCtEt"},
      {"Table 1", 2, 1, false, true, "tBCtBCtCtELCtBCtCtELEt"},
      {"Table 1", 2, 2, false, true, "tBCtBCtCtELCtCtBCtCtELCtEt"},
      {"Table 1", 2, 2, true, true, "tBCtLBCtCtECtCtLBCtCtECtEt"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.definition) + ", columns " + std::to_string(k.columns) +
                 (k.labelled ? ", labelled" : "") + (k.nested ? ", nested" : ""));
    UseRecords(LabelTable(k.rows, k.columns, k.labelled, k.nested));
    ASSERT_EQ(Set(k.definition, kActionRowLabel, "lab", 2608), 0);
    const std::vector<Bytes> stored = StoredRecords();
    EXPECT_EQ(Shape(stored), k.shape);
    // The length of 4 takes in the terminator, so the check also proves that the text ends right
    // after "lab".
    for (const Bytes& label : OfSignature(stored, 0xFFE3)) EXPECT_EQ(std::string(label.begin() + 4, label.begin() + 8), std::string("lab\0", 4));
  }
}

}  // namespace
}  // namespace enginetest
