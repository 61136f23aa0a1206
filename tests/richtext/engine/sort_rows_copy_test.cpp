// Sorts and appended rows write their rows through the copy engine: the
// order of sorted rows and elements, secondary keys, and the row AppendRow
// copies to the table's end with the table extension's row count raised.
// These need the copy engine (CopyForeignRecords) at work.
#include <string>
#include <vector>

#include "format/statuses.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/engine_fixture.h"

namespace enginetest {
namespace {

using namespace testsupport;

uint16_t Sig(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }

// A table with a table extension: one row per entry, each row's cells
// holding the entry's texts. Records: 1-3 the paragraph before, 4 a
// paragraph start, 5 the extension, 6 the table begin, then two records a cell.
CdStream Rows(const std::vector<std::vector<std::string>>& rows) {
  CdStream body = CdStream::TextParagraphs({"before"});
  body.Add(ParagraphRecord()).Add(PreTableBeginRecord(uint8_t(rows.size()), uint8_t(rows[0].size())));
  body.Add(TableBeginRecord());
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) {
      TableCell cell;
      cell.row = uint8_t(r);
      cell.column = uint8_t(c);
      body.Add(TableCellRecord(cell)).Add(TextRecord(rows[r][c]));
    }
  return body.Add(TableEndRecord());
}

// The texts of the table's cells, row by row.
std::vector<std::string> CellTexts(const std::vector<Bytes>& records) {
  std::vector<std::string> texts;
  bool in_table = false;
  for (const Bytes& r : records) {
    if (Sig(r) == 163) in_table = true;
    if (Sig(r) == 165) in_table = false;
    if (in_table && Sig(r) == 0xFF85) texts.emplace_back(r.begin() + 8, r.end());
  }
  return texts;
}

using SortedRows = EngineTest;

TEST_F(SortedRows, SortWritesTheRowsInKeyOrder) {
  const struct {
    int numeric, reverse;
    std::vector<std::string> order;
  } cases[] = {
      {0, 0, {"10", "100", "9"}},
      {1, 0, {"9", "10", "100"}},
      {1, 1, {"100", "10", "9"}},
      {0, 1, {"9", "100", "10"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.numeric) + std::to_string(k.reverse));
    UseRecords(Rows({{"100"}, {"9"}, {"10"}}));
    KavelRTChunk* rows = Chunk("Table 1; Row *");
    ASSERT_EQ(rows->Sort(nullptr, k.numeric, k.reverse), 0);
    EXPECT_EQ(CellTexts(StoredRecords()), k.order);
  }
}

// Without a key type, Sort keys the elements by the chunk's last level: a
// Button chunk (hotspots of type 3) by the buttons' captions. Keyed as text, the same buttons
// have no keys and nothing is sorted.
TEST_F(SortedRows, SortWithoutAKeyTypeKeysButtonsByTheirCaptions) {
  const auto captions = [](const std::vector<Bytes>& records) {
    std::vector<std::string> out;
    for (const Bytes& r : records)
      if (Sig(r) == 0xFFAB) out.emplace_back(r.begin() + 16, r.end());
    return out;
  };
  const auto buttons = [] {
    CdStream body = CdStream::TextParagraphs({"before"});
    body.Add(ParagraphRecord());
    for (const char* caption : {"cherry", "apple", "banana"})
      body.Add(HotspotBeginRecord(3)).Add(ButtonRecord(caption)).Add(HotspotEndRecord());
    return body;
  };
  const auto signatures = [](const std::vector<Bytes>& records) {
    std::vector<uint16_t> out;
    for (const Bytes& r : records) out.push_back(Sig(r));
    return out;
  };
  UseRecords(buttons());
  const std::vector<uint16_t> unsorted = signatures(StoredRecords());
  EXPECT_EQ(Chunk("Button *")->Sort("TEXT", 0, 0), kStatusNothingToSort);
  EXPECT_EQ(captions(StoredRecords()), (std::vector<std::string>{"cherry", "apple", "banana"}));

  UseRecords(buttons());
  ASSERT_EQ(Chunk("Button *")->Sort(nullptr, 0, 0), 0);
  const std::vector<Bytes> sorted = StoredRecords();
  EXPECT_EQ(captions(sorted), (std::vector<std::string>{"apple", "banana", "cherry"}));
  EXPECT_EQ(signatures(sorted), unsorted) << "each button keeps its hotspot begin and end";
}

TEST_F(SortedRows, SortByRowAppliesSecondaryKeysFirst) {
  UseRecords(Rows({{"Title", "Kind"}, {"b", "2"}, {"a", "1"}, {"c", "1"}}));
  KavelRTChunk* table = Chunk("Table 1");
  // Primary key: column 2; secondary key 1: column 1 reversed.
  ASSERT_EQ(table->SortByRow(2, 1, 0, 0, "SecondaryCol1=1 SecondaryReverse1=Yes"), 0);
  EXPECT_EQ(CellTexts(StoredRecords()), (std::vector<std::string>{"Title", "Kind", "c", "1", "a", "1", "b", "2"}));
}

TEST_F(SortedRows, AppendRowCopiesTheRowBeforeTheTableEnd) {
  UseRecords(Rows({{"a", "b"}, {"c", "d"}}));
  KavelRTChunk* table = Chunk("Table 1");
  session_.Globals->TargetFirstRecord = 7;  // the first row: two cells of two records
  session_.Globals->TargetLastRecord = 10;
  table->AlterRichText(kActionAppendRow, 7, 10, 1, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(table->Status, 0);
  const std::vector<Bytes> records = StoredRecords();
  EXPECT_EQ(CellTexts(records), (std::vector<std::string>{"a", "b", "c", "d", "a", "b"}));
  for (const Bytes& r : records) {
    if (Sig(r) == 0xFFFB) {
      EXPECT_EQ(r[8], 3) << "the extension counts the new row";
    }
  }
}

}  // namespace
}  // namespace enginetest
