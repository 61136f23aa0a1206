// The copy engine behind the engine's own actions: AppendRow on a table
// chunk adds a row built from the template row and the cell texts, and
// AppendRTItem appends another note's item, both committed to the note.
#include <cstring>

#include "copy/copy.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"

namespace {

using enginetest::Bytes;
using enginetest::CdStream;

uint16_t Sig(const Bytes& r) { return r.size() > 1 && r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }
std::vector<std::string> Texts(const std::vector<Bytes>& records) {
  std::vector<std::string> texts;
  for (const Bytes& r : records)
    if (Sig(r) == kSigText && r.size() > kTextChars) texts.emplace_back(r.begin() + kTextChars, r.end());
  return texts;
}

Bytes Cell(uint8_t row, uint8_t column) {
  testsupport::TableCell cell;
  cell.row = row;
  cell.column = column;
  cell.left = uint16_t(1440 * column);
  cell.right = uint16_t(1440 * (column + 1));
  return testsupport::TableCellRecord(cell);
}

class CopyEngineActions : public enginetest::EngineTest {
 protected:
  ~CopyEngineActions() override {
    for (char*& text : session_.Globals->CellTexts) text = nullptr;
  }
};

TEST_F(CopyEngineActions, AppendRowAddsARowFromTheTemplate) {
  testsupport::ParagraphDefinition pab;
  pab.id = 5;
  UseRecords(CdStream{testsupport::TableBeginRecord(), Cell(0, 0), testsupport::ParagraphRecord(),
                      testsupport::PabDefinitionRecord(pab), testsupport::PabReferenceRecord(5),
                      testsupport::TextRecord("a"), Cell(0, 1), testsupport::ParagraphRecord(),
                      testsupport::PabReferenceRecord(5), testsupport::TextRecord("b"),
                      testsupport::TableEndRecord()});
  std::string first = "Text=X RowHeight=0.5", second = "Text=Y RowHeight=0.5";
  session_.Globals->CellTexts[0] = first.data();
  session_.Globals->CellTexts[1] = second.data();
  session_.Globals->TargetFirstRecord = 2;
  session_.Globals->TargetLastRecord = 10;
  ASSERT_EQ(Run(Chunk("Table 1"), kActionAppendRow), 0);
  const std::vector<Bytes> stored = StoredRecords();
  EXPECT_EQ(Texts(stored), (std::vector<std::string>{"a", "b", "X", "Y"}));
  size_t heights = 0;
  for (const Bytes& r : stored)
    if (Sig(r) == kSigRowHeight) {
      ++heights;
      EXPECT_EQ(ReadWord(r.data() + 2), 720);
    }
  EXPECT_EQ(heights, 1u);
}

TEST_F(CopyEngineActions, AppendRTItemAppendsTheOtherNotesItem) {
  const plat::NOTEID id = db_.AddDocument({testsupport::CompositeItem("Body", CdStream::TextParagraphs({"copied"}))});
  testsupport::OpenNote source(db_.handle(), id);
  UseRecords(CdStream::TextParagraphs({"own"}));
  session_.Globals->lookup_db = db_.handle();
  session_.Globals->lookup_note = source.handle();
  char name[] = "Body";
  ASSERT_EQ(Run(Chunk("Everything"), kActionAppendRTItem, 3, name), 0);
  session_.Globals->lookup_note = 0;
  EXPECT_EQ(Texts(StoredRecords()), (std::vector<std::string>{"own", "copied"}));
}

}  // namespace
