// The copy engine behind the engine's own actions: AppendRow on a table
// chunk adds a row built from the template row and the cell texts, and
// AppendRTItem appends another note's item, both committed to the note;
// an append that fails after its copy keeps nothing the copy carried in.
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "copy/copy.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "format/statuses.h"
#include "platform/alloc_hook.h"
#include "platform/attach.h"
#include "platform/ole.h"
#include "tests/support/cd_records_edits.h"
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

// An AppendRTItem whose copy went through may still fail after it (the
// write-back short of memory): the file and the OLE object the copy carried
// into the note then leave it again with its records, and the note's items
// are as before. Allocations fail one at a time, each in turn, until the
// append needs none of the failed ones; it then holds both.
TEST_F(CopyEngineActions, AnAppendThatFailsAfterItsCopyKeepsNothingItCarried) {
  const std::string storage = data_dir().File("storage.bin");
  std::ofstream(storage, std::ios::binary) << "ole";
  const plat::NOTEID id = db_.AddDocument({testsupport::CompositeItem(
      "Body", CdStream{testsupport::HotspotWithData(4, 0, std::string("a.txt") + '\0'), testsupport::TextRecord("icon"),
                       testsupport::HotspotEndRecord(), testsupport::OleObjectRecord("EXT5"),
                       testsupport::PlainRecord(kSigOleObjectEnd, 0), testsupport::TextRecord("copied")})});
  testsupport::OpenNote source(db_.handle(), id);
  ASSERT_EQ(plat::AttachBytes(source.handle(), "PDF!", 4, "a.txt", 0), 0);
  ASSERT_EQ(plat::OleObjectCreateFromFile(source.handle(), storage.c_str(), "EXT5", nullptr, "Body"), 0);
  session_.Globals->lookup_db = db_.handle();
  session_.Globals->lookup_note = source.handle();
  char name[] = "Body";
  bool succeeded = false;
  for (uint64_t n = 0; !succeeded && n < 100000; ++n) {
    UseRecords(CdStream::TextParagraphs({"own"}));
    const std::vector<testsupport::ItemSpec> before = testsupport::ReadItems(note_);
    KavelRTChunk* everything = Chunk("Everything");
    plat::ArmAllocFailure(n, plat::AllocFailMode::kFail, 1);
    const plat::STATUS status = Run(everything, kActionAppendRTItem, 3, name);
    const bool failed_one = plat::AllocationsSeen() > n;
    plat::DisarmAllocFailure();
    int held = 0;
    // A note without attachments answers not-found; the count says it.
    (void)ScanAttachments(note_, [&](const AttachmentEntry&) { return ++held, false; });
    if (status) {
      SCOPED_TRACE("allocation " + std::to_string(n) + " failed the append");
      EXPECT_EQ(held, 0);
      const std::vector<testsupport::ItemSpec> after = testsupport::ReadItems(note_);
      ASSERT_EQ(after.size(), before.size());
      for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].name, before[i].name);
        EXPECT_EQ(after[i].value, before[i].value) << after[i].name;
      }
      continue;
    }
    EXPECT_EQ(held, 2) << "allocation " << n;
    succeeded = !failed_one;
  }
  session_.Globals->lookup_note = 0;
  EXPECT_TRUE(succeeded);
}

}  // namespace
