// Table edits through the gateway: cell borders and colours, merged and
// split cells, cell borders read, table properties changed and read, and
// the requests a sort answers before it copies anything.
#include <map>
#include <string>
#include <vector>

#include "richtext/construct/construct.h"
#include "format/statuses.h"
#include "tests/support/cd_records_paragraphs.h"
#include "tests/support/cd_records_tables.h"
#include "tests/support/engine_fixture.h"

namespace enginetest {
namespace {

using namespace testsupport;

uint16_t Sig(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }
uint16_t Word(const Bytes& r, size_t at) { return uint16_t(r.at(at) | r.at(at + 1) << 8); }

constexpr uint16_t kCell = 164, kTableEnd = 165, kParagraph = 129, kPabRef = 131, kPabDef = 0xFF82;
constexpr uint16_t kCellColour = 211, kTimer = 225, kPreTable = 0xFFFB;

std::pair<int, int> Rc(int row, int column) { return {row, column}; }

std::vector<Bytes> Only(const std::vector<Bytes>& records, uint16_t signature) {
  std::vector<Bytes> out;
  for (const Bytes& r : records)
    if (Sig(r) == signature) out.push_back(r);
  return out;
}

// A table of rows x columns after one paragraph of text: each cell holds a
// paragraph start, a reference to definition 1 and its "rc" text.
CdStream Grid(uint8_t rows, uint8_t columns, const TableCell& like = {}, bool pre_table = false) {
  CdStream body = CdStream::TextParagraphs({"before"});
  body.Add(ParagraphRecord());
  if (pre_table) body.Add(PreTableBeginRecord(rows, columns));
  body.Add(TableBeginRecord());
  for (uint8_t r = 0; r < rows; ++r)
    for (uint8_t c = 0; c < columns; ++c) {
      TableCell cell = like;
      cell.row = r;
      cell.column = c;
      cell.left = uint16_t(c * 1440);
      cell.right = uint16_t((c + 1) * 1440);
      body.Add(TableCellRecord(cell)).Add(ParagraphRecord()).Add(PabReferenceRecord(1));
      body.Add(TextRecord(std::string(1, char('1' + r)) + char('1' + c)));
    }
  return body.Add(TableEndRecord()).Add(ParagraphRecord()).Add(TextRecord("after"));
}

class TableEdits : public EngineTest {
 protected:
  uint16_t Send(KavelRTChunk* chunk, uint16_t code, uint32_t n1 = 0, uint32_t n2 = 0, uint32_t n3 = 0,
                uint32_t n4 = 0, const char* t1 = nullptr, const char* t2 = nullptr) {
    chunk->AlterRichText(code, n1, n2, n3, n4, const_cast<char*>(t1), const_cast<char*>(t2), nullptr, nullptr);
    return chunk->Status;
  }
  // The cells of the stored item by (row, column), 1-based.
  std::map<std::pair<int, int>, Bytes> Cells() {
    std::map<std::pair<int, int>, Bytes> cells;
    for (const Bytes& r : Only(StoredRecords(), kCell)) cells[{r[2] + 1, r[3] + 1}] = r;
    return cells;
  }
};

TEST_F(TableEdits, CellBorderCodesSetWidthsAndStylesSideBySide) {
  const struct {
    const char* top;
    const char* bottom;
    const char* left;
    const char* right;
    uint16_t widths;  // left 0-3, right 4-7, top 8-11, bottom 12-15
    uint8_t styles;   // left 0-1, right 2-3, top 4-5, bottom 6-7
  } cases[] = {
      // "1N0N": top 1 and style 1, bottom width 0 style kept, left 0 and 0, right width 0 style kept.
      {"1", nullptr, "0", "dotted", 0x0100, 0b10011000},
      // Single, null, 2, dotted: the code 1N2N.
      {"Single", nullptr, "2", "dotted", 0x0102, 0b10011010},
      // "12" begins with "1": single.
      {"double", "NONE", "7", "12", 0x0217, 0b00100110},
      // Four nulls: every width 0, every style kept.
      {nullptr, nullptr, nullptr, nullptr, 0x0000, 0b10101010},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.top ? k.top : "null") + "/" + (k.left ? k.left : "null"));
    TableCell like;
    like.border_styles = 0b10101010;
    like.border_widths = 0x2222;
    UseRecords(Grid(2, 2, like));
    KavelRTChunk* chunk = Chunk("Table 1; Row 1; Column 2");
    chunk->Status = 1;
    chunk->SetCellBorders(k.top, k.bottom, k.left, k.right);
    ASSERT_EQ(chunk->Status, 0);
    auto cells = Cells();
    EXPECT_EQ(Word(cells[Rc(1, 2)], 12), k.widths);
    EXPECT_EQ(cells[Rc(1, 2)][10], k.styles);
    EXPECT_EQ(Word(cells[Rc(1, 1)], 12), 0x2222) << "other cells stay";
  }
}

TEST_F(TableEdits, PaletteColoursDropCellColourRecordsAndRgbColoursFollowEveryCell) {
  CdStream body = CdStream::TextParagraphs({"x"});
  body.Add(ParagraphRecord()).Add(TableBeginRecord());
  for (uint8_t c = 0; c < 3; ++c) {
    TableCell cell;
    cell.column = c;
    body.Add(TableCellRecord(cell)).Add(TextRecord("c"));
    body.Add(CellColourRecord({1, 1, 2, 3}));
  }
  body.Add(TableEndRecord());

  UseRecords(body);
  KavelRTChunk* chunk = Chunk("Table 1");
  chunk->SetCellColor("Red");
  ASSERT_EQ(chunk->Status, 0);
  std::vector<Bytes> records = StoredRecords();
  EXPECT_TRUE(Only(records, kCellColour).empty());
  for (const Bytes& cell : Only(records, kCell)) {
    EXPECT_NE(Word(cell, 16), 0) << "the palette index";
    EXPECT_TRUE(cell[11] & 1);
  }

  UseRecords(Grid(2, 2));
  chunk = Chunk("Table 1");
  chunk->SetCellColor("#123456");
  ASSERT_EQ(chunk->Status, 0);
  records = StoredRecords();
  // Behind every cell: in front of the next cell, and of the table end for the last.
  std::vector<uint16_t> order;
  for (const Bytes& r : records)
    if (Sig(r) == kCell || Sig(r) == kCellColour || Sig(r) == kTableEnd) order.push_back(Sig(r));
  EXPECT_EQ(order, (std::vector<uint16_t>{kCell, kCellColour, kCell, kCellColour, kCell, kCellColour, kCell,
                                          kCellColour, kTableEnd}));
  for (const Bytes& colour : Only(records, kCellColour)) {
    EXPECT_EQ(colour.size(), 8u);
    EXPECT_EQ((std::vector<uint8_t>{colour[4], colour[5], colour[6], colour[7]}),
              (std::vector<uint8_t>{0x12, 0x34, 0x56, 0}));
  }

  UseRecords(Grid(1, 1));
  chunk = Chunk("Table 1");
  const std::vector<Bytes> before = StoredRecords();
  chunk->Status = 77;
  chunk->SetCellColor("no such colour");
  EXPECT_EQ(chunk->Status, 77) << "nothing is sent";
  EXPECT_EQ(StoredRecords(), before);
}

TEST_F(TableEdits, MergeCellsSetsMergeBitsSpansAndTheMergedCellsParagraph) {
  UseRecords(Grid(3, 3));
  KavelRTChunk* chunk = Chunk("Table 1");
  ASSERT_EQ(chunk->MergeCells(1, 1, 2, 2), 1);
  const std::vector<Bytes> records = StoredRecords();
  auto cells = Cells();
  ASSERT_EQ(cells.size(), 9u);
  EXPECT_EQ(cells[Rc(1, 1)][11] & 0x0C, 0x08);
  EXPECT_EQ(cells[Rc(1, 2)][11] & 0x0C, 0x08);
  EXPECT_EQ(cells[Rc(2, 1)][11] & 0x0C, 0x04);
  EXPECT_EQ(cells[Rc(2, 2)][11] & 0x0C, 0);
  EXPECT_EQ((std::vector<int>{cells[Rc(2, 2)][14], cells[Rc(2, 2)][15]}), (std::vector<int>{2, 2}));
  for (auto at : {Rc(1, 3), Rc(2, 3), Rc(3, 1), Rc(3, 2), Rc(3, 3)}) {
    EXPECT_EQ(cells[at][11] & 0x0C, 0);
    EXPECT_EQ((std::vector<int>{cells[at][14], cells[at][15]}), (std::vector<int>{1, 1}));
  }
  // The merged cell: a paragraph, a definition of its own and a reference
  // to it; its own paragraph start and reference are gone, its text stays.
  size_t at = 0;
  while (at < records.size() && !(Sig(records[at]) == kCell && records[at][2] == 1 && records[at][3] == 1)) ++at;
  ASSERT_LT(at + 4, records.size());
  EXPECT_EQ(Sig(records[at + 1]), kParagraph);
  ASSERT_EQ(Sig(records[at + 2]), kPabDef);
  const uint16_t id = Word(records[at + 2], 4);
  EXPECT_EQ(id, 1 + 1 + 1000) << "last paragraph ID + column + 1000";
  EXPECT_EQ(Sig(records[at + 3]), kPabRef);
  EXPECT_EQ(Word(records[at + 3], 2), id);
  EXPECT_EQ(Sig(records[at + 4]), 0xFF85);
  EXPECT_EQ(Only(records, kPabDef).size(), 2u);

  // A second merge over the merged range fails and changes nothing.
  ASSERT_EQ(chunk->MergeCells(2, 2, 3, 3), 0);
  EXPECT_EQ(chunk->Status, kStatusBadInput);
  EXPECT_EQ(StoredRecords(), records);

  // Split: bits and spans go, the merged cell's definition stays.
  ASSERT_EQ(chunk->SplitCells(), 0);
  for (const auto& [where, cell] : Cells()) {
    EXPECT_EQ(cell[11] & 0x0C, 0);
    EXPECT_EQ((std::vector<int>{cell[14], cell[15]}), (std::vector<int>{1, 1}));
  }
  EXPECT_EQ(Only(StoredRecords(), kPabDef).size(), 2u);
}

// The merged cell gives up only its own first paragraph start and
// reference; the paragraphs after them, each with its start, stay.
TEST_F(TableEdits, MergedCellKeepsItsLaterParagraphs) {
  const Bytes p = ParagraphRecord(), r = PabReferenceRecord(1);
  const struct {
    const char* what;
    std::vector<Bytes> content;  // of the merged cell
    std::vector<uint16_t> kept;  // after the records written with the cell
  } cases[] = {
      {"no references", {p, TextRecord("a"), p, TextRecord("b")}, {0xFF85, kParagraph, 0xFF85}},
      {"an empty first paragraph", {p, p, TextRecord("b")}, {kParagraph, 0xFF85}},
      {"references", {p, r, TextRecord("a"), p, r, TextRecord("b")}, {0xFF85, kParagraph, kPabRef, 0xFF85}},
      {"text right after the cell", {TextRecord("a"), p, TextRecord("b")}, {0xFF85, kParagraph, 0xFF85}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    CdStream body = CdStream::TextParagraphs({"before"});
    body.Add(ParagraphRecord()).Add(TableBeginRecord());
    TableCell first;
    body.Add(TableCellRecord(first)).Add(p).Add(r).Add(TextRecord("11"));
    TableCell second;
    second.column = 1;
    body.Add(TableCellRecord(second));
    for (const Bytes& record : k.content) body.Add(record);
    body.Add(TableEndRecord()).Add(ParagraphRecord()).Add(TextRecord("after"));
    UseRecords(body);
    ASSERT_EQ(Chunk("Table 1")->MergeCells(1, 1, 1, 2), 1);
    const std::vector<Bytes> records = StoredRecords();
    size_t at = 0;
    while (at < records.size() && !(Sig(records[at]) == kCell && records[at][3] == 1)) ++at;
    ASSERT_LT(at + 4, records.size());
    std::vector<uint16_t> kept;
    for (at += 4; at < records.size() && Sig(records[at]) != kTableEnd; ++at) kept.push_back(Sig(records[at]));
    EXPECT_EQ(kept, k.kept);
  }
}

// The merged cell's definition takes an ID no definition of the item has,
// so paragraphs outside the table keep the definition they refer to.
TEST_F(TableEdits, MergedCellsDefinitionTakesAFreeId) {
  const Bytes taken = PabDefinitionRecord(PlainDefinition(1003, 7777));  // last ID 2 + column 1 + 1000
  for (bool before_the_table : {true, false}) {
    SCOPED_TRACE(before_the_table ? "the ID is defined before the table" : "the ID is defined after it");
    CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("x"), ParagraphRecord()};
    if (before_the_table) body.Add(taken).Add(PabReferenceRecord(1003)).Add(TextRecord("y")).Add(ParagraphRecord());
    body.Add(PabDefinitionRecord(PlainDefinition(2))).Add(PabReferenceRecord(2)).Add(TextRecord("z"));
    body.Add(ParagraphRecord());
    body.Add(TableBeginRecord());
    for (uint8_t column = 0; column < 2; ++column) {
      TableCell cell;
      cell.column = column;
      body.Add(TableCellRecord(cell)).Add(ParagraphRecord()).Add(PabReferenceRecord(2)).Add(TextRecord("c"));
    }
    body.Add(TableEndRecord()).Add(ParagraphRecord());
    if (!before_the_table) body.Add(taken);
    body.Add(PabReferenceRecord(1003)).Add(TextRecord("after"));
    UseRecords(body);
    ASSERT_EQ(Chunk("Table 1")->MergeCells(1, 1, 1, 2), 1);
    std::map<uint16_t, std::vector<uint16_t>> margins;  // left margins by ID
    for (const Bytes& r : Only(StoredRecords(), kPabDef)) margins[Word(r, 4)].push_back(Word(r, 14));
    EXPECT_EQ(margins[1003], std::vector<uint16_t>{7777});
    EXPECT_EQ(margins.size(), 4u) << "1, 2, 1003 and the merged cell's own";
  }
}

// A merge needs every cell of its rectangle among the chunk's cells: one
// cell, a rectangle reaching outside the table (row or column 0 included),
// or one the chunk holds only part of, fails and changes nothing.
TEST_F(TableEdits, MergeCellsOfOneCellOrOutsideTheTargetFails) {
  const struct {
    const char* definition;
    std::vector<uint16_t> range;
  } cases[] = {
      {"Table 1", {2, 2, 2, 2}},
      {"Table 1", {1, 1, 4, 4}},
      {"Table 1", {0, 0, 2, 2}},
      {"Table 1", {1, 0, 2, 2}},
      {"Table 1; Row 3", {2, 1, 3, 2}},
      {"Table 1; Row 2-3; Column 2", {2, 1, 3, 2}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.definition) + " " + std::to_string(k.range[0]) + "," + std::to_string(k.range[1]));
    UseRecords(Grid(3, 3));
    const std::vector<Bytes> before = StoredRecords();
    KavelRTChunk* chunk = Chunk(k.definition);
    EXPECT_EQ(chunk->MergeCells(k.range[0], k.range[1], k.range[2], k.range[3]), 0);
    EXPECT_EQ(chunk->Status, kStatusBadInput);
    EXPECT_EQ(StoredRecords(), before);
  }
}

// The rectangle is one of the chunk's table: the cells of a table nested in
// one of its cells are not merged with it.
TEST_F(TableEdits, MergeCellsLeavesANestedTablesCellsAlone) {
  CdStream body = CdStream::TextParagraphs({"before"});
  body.Add(ParagraphRecord()).Add(TableBeginRecord());
  TableBegin inner_begin;
  inner_begin.nested = true;
  TableCell inner_cell;
  inner_cell.nested = true;
  for (uint8_t r = 0; r < 2; ++r)
    for (uint8_t c = 0; c < 2; ++c) {
      TableCell cell;
      cell.row = r;
      cell.column = c;
      body.Add(TableCellRecord(cell)).Add(ParagraphRecord()).Add(PabReferenceRecord(1)).Add(TextRecord("t"));
      if (r == 0 && c == 0) {
        body.Add(TableBeginRecord(inner_begin)).Add(TableCellRecord(inner_cell)).Add(TextRecord("n"));
        body.Add(TableEndRecord(true));
      }
    }
  body.Add(TableEndRecord()).Add(ParagraphRecord()).Add(TextRecord("after"));
  UseRecords(body);
  ASSERT_EQ(Chunk("Table 1")->MergeCells(1, 1, 2, 2), 1);
  const std::vector<Bytes> nested = Only(StoredRecords(), 208);
  ASSERT_EQ(nested.size(), 1u);
  EXPECT_EQ(nested[0], TableCellRecord(inner_cell));
  const std::vector<Bytes> cells = Only(StoredRecords(), kCell);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ((std::vector<int>{cells[3][14], cells[3][15]}), (std::vector<int>{2, 2})) << "the spans";
}

TEST_F(TableEdits, GetCellBorderReadsTheWordOrTheByte) {
  const struct {
    uint8_t flags;
    uint16_t word;
    uint8_t byte;
    uint32_t side;
    const char* answer;
  } cases[] = {
      {2, 0x2101, 0, 0, "1,0,1,2"}, {2, 0x2101, 0, 4, "2"}, {2, 0x2101, 0, 3, "1"},
      {0, 0x2101, 0b11100100, 0, "0,1,2,3"}, {0, 0, 0b11100100, 2, "1"}, {2, 0x2101, 0, 9, ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.answer);
    TableCell like;
    like.flags = k.flags;
    like.border_widths = k.word;
    like.border_styles = k.byte;
    UseRecords(Grid(1, 2, like));
    session_.ReturnArea[0] = 0;
    EXPECT_EQ(Send(Chunk("Table 1"), kActionGetCellBorder, k.side), 0);
    EXPECT_STREQ(session_.ReturnArea, k.answer);
  }
  UseRecords(CdStream::TextParagraphs({"no table"}));
  session_.ReturnArea[0] = 0;
  EXPECT_EQ(Send(Chunk("Everything"), kActionGetCellBorder), 0);
  EXPECT_STREQ(session_.ReturnArea, "");
}

TEST_F(TableEdits, RowCycleAddsATimerOrChangesTheOneBeforeTheEnd) {
  UseRecords(Grid(2, 2));
  KavelRTChunk* chunk = Chunk("Table 1");
  ASSERT_EQ(chunk->ChangeTable("RowCycleMilliseconds=500", 24), 0);
  std::vector<Bytes> records = StoredRecords();
  std::vector<Bytes> timers = Only(records, kTimer);
  ASSERT_EQ(timers.size(), 1u);
  EXPECT_EQ(timers[0].size(), 14u);
  EXPECT_EQ(Word(timers[0], 2), 500);
  size_t end = 0;
  while (Sig(records[end]) != kTableEnd) ++end;
  EXPECT_EQ(Sig(records[end - 1]), kTimer);

  ASSERT_EQ(chunk->ChangeTable("RowCycleMilliseconds=750 TableWidth=FIXED", 40), 0);
  timers = Only(StoredRecords(), kTimer);
  ASSERT_EQ(timers.size(), 1u) << "the timer right before the end changes";
  EXPECT_EQ(Word(timers[0], 2), 750);

  // The length cuts the text: the caller's text is read only.
  const std::string text = "RowCycleMilliseconds=900";
  ASSERT_EQ(chunk->ChangeTable(text.c_str(), 21), 0);
  EXPECT_EQ(text, "RowCycleMilliseconds=900");
  EXPECT_EQ(Word(Only(StoredRecords(), kTimer)[0], 2), 0) << "the value was cut off";
  EXPECT_EQ(chunk->ChangeTable(nullptr, 4), 0);
  EXPECT_EQ(chunk->ChangeTable("TableWidth=FIXED", 0), 0);
}

// An interval past what the timer's 32 bits hold is held to the nearest
// value they can hold, not wrapped round; a value is read whole.
TEST_F(TableEdits, RowCycleIntervalIsHeldToItsField) {
  const struct {
    const char* value;
    uint32_t interval;
  } cases[] = {
      {"99999999999", 0x7FFFFFFFu},
      {"-99999999999", 0x80000000u},
      {"0000000000000000000000001000", 1000},
      {"2147483647", 0x7FFFFFFFu},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.value);
    UseRecords(Grid(2, 2));
    const std::string text = std::string("RowCycleMilliseconds=") + k.value;
    ASSERT_EQ(Chunk("Table 1")->ChangeTable(text.c_str(), uint32_t(text.size())), 0);
    const std::vector<Bytes> timers = Only(StoredRecords(), kTimer);
    ASSERT_EQ(timers.size(), 1u);
    EXPECT_EQ(uint32_t(Word(timers[0], 2) | uint32_t(Word(timers[0], 4)) << 16), k.interval);
  }
}

TEST_F(TableEdits, TablePropertiesListEachKeyOnce) {
  CdStream body = CdStream::TextParagraphs({"x"});
  body.Add(ParagraphRecord()).Add(BeginRecord(kPreTable));
  PreTable pre;
  pre.flags = 0x1;
  pre.rows = 1;
  pre.columns = 1;
  body.Add(PreTableRecord(pre));
  HtmlAttributes attributes;
  attributes.id = "t1";
  body.Add(HtmlAttributesRecord(attributes)).Add(EndRecord(kPreTable));
  body.Add(TableBeginRecord()).Add(TableCellRecord({})).Add(TextRecord("c")).Add(TableEndRecord());
  // A second table repeats what the first said.
  body.Add(ParagraphRecord()).Add(PreTableRecord(pre)).Add(TableBeginRecord()).Add(TableCellRecord({}));
  body.Add(TextRecord("d")).Add(TableEndRecord());
  UseRecords(body);
  session_.ReturnArea[0] = 0;
  KavelRTChunk* chunk = Chunk("Everything");
  EXPECT_EQ(Send(chunk, kActionGetTableProperties, kTablePropertyAll, 0), 0);
  const std::string answer = session_.ReturnArea;
  EXPECT_EQ(session_.ReturnLength, answer.size());
  std::map<std::string, int> keys;
  for (size_t at = 0; at < answer.size();) {
    const size_t equals = answer.find('=', at);
    if (equals == std::string::npos) break;
    const size_t start = answer.rfind(' ', equals);
    ++keys[answer.substr(start == std::string::npos || start < at ? at : start + 1, equals - at)];
    at = answer.find(' ', equals);
    if (at == std::string::npos) break;
    ++at;
  }
  EXPECT_FALSE(keys.empty()) << answer;
  for (const auto& [key, count] : keys) EXPECT_EQ(count, 1) << key << " in " << answer;
  EXPECT_NE(answer.find("TableWidth=FIT_WITH_MARGINS"), std::string::npos) << answer;
  EXPECT_NE(answer.find("t1"), std::string::npos) << answer;

  session_.ReturnArea[0] = 0;
  EXPECT_EQ(Send(chunk, kActionGetTableProperties, kTablePropertyWidth, 1), 0);
  EXPECT_STREQ(session_.ReturnArea, "FIT_WITH_MARGINS");
}

TEST_F(TableEdits, SortAnswersBeforeItDropsAnything) {
  UseRecords(Grid(2, 2));
  const std::vector<Bytes> before = StoredRecords();
  // One keyed row has nothing to sort.
  KavelRTChunk* row = Chunk("Table 1; Row 1");
  EXPECT_EQ(row->Sort(nullptr, 0, 0), kStatusNothingToSort);
  EXPECT_EQ(StoredRecords(), before);
  // Row sorts are for table chunks only.
  EXPECT_EQ(row->SortByRow(1, 0, 0, 0, nullptr), kStatusNotATable);
  EXPECT_EQ(StoredRecords(), before);
  // A sort request of its own, with no rows prepared, has nothing to sort
  // either: it never drops the targets' records.
  for (uint16_t code : {kActionSort, kActionSortByRow}) {
    KavelRTChunk* table = Chunk("Table 1; Row *");
    EXPECT_EQ(Send(table, code), kStatusNothingToSort) << code;
    EXPECT_EQ(StoredRecords(), before);
  }
}

// A table of two rows whose first cell holds a table of its own: records
// 7 to 13 are the first row, 14 and 15 the second.
CdStream TableWithANestedTable() {
  CdStream body = CdStream::TextParagraphs({"x"});
  body.Add(ParagraphRecord()).Add(PreTableBeginRecord(2, 1)).Add(TableBeginRecord()).Add(TableCellRecord({}));
  TableBegin inner_begin;
  inner_begin.nested = true;
  TableCell inner_cell;
  inner_cell.nested = true;
  body.Add(PreTableBeginRecord(1, 1)).Add(TableBeginRecord(inner_begin)).Add(TableCellRecord(inner_cell));
  body.Add(TextRecord("n")).Add(TableEndRecord(true)).Add(TextRecord("a"));
  TableCell second;
  second.row = 1;
  return body.Add(TableCellRecord(second)).Add(TextRecord("b")).Add(TableEndRecord());
}

// The row appended to a table is counted in that table's extension only: a
// table nested in one of its cells keeps its own count.
TEST_F(TableEdits, AppendRowCountsTheRowInItsOwnTableOnly) {
  UseRecords(TableWithANestedTable());
  KavelRTChunk* chunk = Chunk("Table 1");
  session_.Globals->TargetFirstRecord = 14;  // the second row: its cell and text
  session_.Globals->TargetLastRecord = 15;
  ASSERT_EQ(Send(chunk, kActionAppendRow, 14, 15, 1), 0);
  std::vector<uint8_t> rows;
  for (const Bytes& r : Only(StoredRecords(), kPreTable)) rows.push_back(r[8]);
  EXPECT_EQ(rows, (std::vector<uint8_t>{3, 1}));
}

// Appended after a Row target, the copy goes behind the row: never into
// the table nested in it, which keeps its one cell.
TEST_F(TableEdits, AppendRowAfterARowLeavesTheNestedTableAlone) {
  UseRecords(TableWithANestedTable());
  KavelRTChunk* chunk = Chunk("Table 1; Row 1");
  session_.Globals->TargetFirstRecord = 7;
  session_.Globals->TargetLastRecord = 13;
  ASSERT_EQ(Send(chunk, kActionAppendRow, 7, 13, 1), 0);
  const std::vector<Bytes> records = StoredRecords();
  std::vector<uint16_t> first_nested;  // the records of the first nested table
  bool inside = false;
  for (const Bytes& r : records) {
    if (Sig(r) == 207) inside = true;
    if (inside) first_nested.push_back(Sig(r));
    if (Sig(r) == 209) break;
  }
  EXPECT_EQ(first_nested, (std::vector<uint16_t>{207, 208, 0xFF85, 209}));
  EXPECT_EQ(Only(records, kCell).size(), 3u) << "one row more";
}

TEST_F(TableEdits, AppendRowOnATableOfTheMostRowsIsRefused) {
  CdStream body = CdStream::TextParagraphs({"x"});
  body.Add(ParagraphRecord()).Add(PreTableBeginRecord(255, 1)).Add(TableBeginRecord());
  body.Add(TableCellRecord({})).Add(TextRecord("c")).Add(TableEndRecord());
  UseRecords(body);
  const std::vector<Bytes> before = StoredRecords();
  KavelRTChunk* chunk = Chunk("Table 1");
  session_.Globals->TargetFirstRecord = 6;
  session_.Globals->TargetLastRecord = 7;
  EXPECT_EQ(Send(chunk, kActionAppendRow), kStatusBadInput);
  EXPECT_EQ(StoredRecords(), before);
}

}  // namespace
}  // namespace enginetest
