// The chunk's gateway and the target methods that rest on the locate request.
#include <cstring>
#include <string>

#include "platform/item.h"
#include "rtchunk/chunk_levels.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"

namespace enginetest {
namespace {

using namespace testsupport;

// Three tables of five, two and one rows, text between them.
CdStream ThreeTables() {
  CdStream body{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("start")};
  for (uint8_t rows : {5, 2, 1}) {
    body.Add(ParagraphRecord()).Add(TableBeginRecord());
    for (uint8_t row = 0; row < rows; ++row) {
      for (uint8_t column = 0; column < 2; ++column) {
        body.Add(TableCellRecord({.row = row, .column = column}));
        body.Add(TextRecord("cell " + std::to_string(row) + "," + std::to_string(column)));
      }
    }
    body.Add(TableEndRecord()).Add(ParagraphRecord()).Add(TextRecord("between"));
  }
  return body;
}

class ChunkGateway : public EngineTest {
 protected:
  void SetUp() override { UseRecords(ThreeTables()); }
};

TEST_F(ChunkGateway, ReadOnlyRequestsEndWithStatusZero) {
  KavelRTChunk* chunk = Chunk("Table 2");
  chunk->AlterRichText(kActionLocate, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(chunk->Status, 0) << "1298 counts as success";
  EXPECT_EQ(session_.Globals->TargetFirstRecord, 5u + 1 + 10 * 2 + 3 + 1);
}

TEST_F(ChunkGateway, AnActionStartsWithTheLinkStateAndSecondEventResultCleared) {
  KavelRTChunk* chunk = Chunk("Table 2");
  chunk->LinkState = 3;
  chunk->EventRetShort1 = 7;
  chunk->EventRetShort2 = 1;
  chunk->AlterRichText(kActionLocate, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(chunk->Status, 0);
  EXPECT_EQ(chunk->LinkState, 0);
  EXPECT_EQ(chunk->EventRetShort2, 0);
  EXPECT_EQ(chunk->EventRetShort1, 7) << "only the second event result is cleared";
}

TEST_F(ChunkGateway, ASubDefinitionNarrowsOneRequestAndLeavesTheChunkAsItWas) {
  KavelRTChunk* chunk = Chunk("Table 1");
  const std::string definition = chunk->Definition;
  const uint32_t simple = chunk->Context->SimpleDefinition;
  session_.Globals->TargetFirstRecord = session_.Globals->TargetLastRecord = 0;
  chunk->AlterRichText(kActionLocate, 0, 0, 0, 0, nullptr, nullptr, "Row 3", nullptr);
  EXPECT_EQ(chunk->Status, 0);
  EXPECT_EQ(session_.Globals->TargetFirstRecord, 6u + 4 * 2);  // row 3 of the first table
  EXPECT_EQ(session_.Globals->TargetLastRecord, 6u + 4 * 2 + 3);
  EXPECT_EQ(chunk->Definition, definition);
  EXPECT_EQ(chunk->Context->SimpleDefinition, simple);
  EXPECT_EQ(chunk->LastLevelType, CHUNK_TABLE);

  // A sub-definition that does not parse is refused: the request does not
  // run on the whole table instead.
  session_.Globals->TargetFirstRecord = session_.Globals->TargetLastRecord = 0;
  chunk->AlterRichText(kActionLocate, 0, 0, 0, 0, nullptr, nullptr, "Row", nullptr);
  EXPECT_EQ(chunk->Status, kStatusBadArgument);
  EXPECT_EQ(session_.Globals->TargetFirstRecord, 0u);
  EXPECT_EQ(chunk->Context->SimpleDefinition, simple);
}

// An edit whose sub-definition does not parse changes nothing: set on the
// whole chunk, the text would replace all of it.
TEST_F(ChunkGateway, AnEditWithASubDefinitionThatDoesNotParseChangesNothing) {
  KavelRTChunk* chunk = Chunk("Everything");
  const std::vector<Bytes> before = StoredRecords();
  EXPECT_EQ(chunk->SetTextValue("Txet 2", "X", 1, nullptr), kStatusBadArgument);
  EXPECT_EQ(StoredRecords(), before);
}

// What an operation answers reaches the session's working texts through the
// gateway; a text it does not answer, and a length its answer does not give,
// stay as the caller left them.
TEST_F(ChunkGateway, TheAnswersOfAnOperationReachTheWorkingTexts) {
  KavelRTChunk* chunk = Chunk("Everything");
  std::strcpy(session_.ReturnArea, "left");
  session_.ReturnLength = 7;
  std::strcpy(session_.ScratchText2, "kept");
  std::strcpy(session_.ScratchText3, "also kept");
  chunk->AlterRichText(kActionTextMD5, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(chunk->Status, 0);
  EXPECT_EQ(std::strlen(session_.ReturnArea), 32u) << session_.ReturnArea;
  EXPECT_EQ(session_.ReturnLength, 7) << "the digest is read to its end";
  EXPECT_STREQ(session_.ScratchText2, "kept");
  EXPECT_STREQ(session_.ScratchText3, "also kept");

  const std::string digest = session_.ReturnArea;
  chunk->AlterRichText(kActionTextDirection, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_STREQ(session_.ScratchText3, "ltr");
  EXPECT_EQ(session_.ReturnArea, digest);

  chunk->AlterRichText(kActionTextRead, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_STREQ(session_.ReturnArea, "start");
  EXPECT_EQ(session_.ReturnLength, 5);
  EXPECT_STREQ(session_.ScratchText2, "kept");
}

TEST_F(ChunkGateway, CodesOutsideTheTableAreRefused) {
  KavelRTChunk* chunk = Chunk("Table 1");
  for (uint16_t code : {0, 96, 2300, 2450, 2600, 2660, 2800, 2836, 65535}) {
    chunk->AlterRichText(code, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(chunk->Status, kStatusBadArgument) << code;
  }
  EXPECT_EQ(item_->Backend->records, nullptr) << "nothing was loaded";
}

TEST_F(ChunkGateway, ARequestOnAnItemGoneFromItsNoteIsReported) {
  KavelRTChunk* chunk = Chunk("Table 1");
  ASSERT_EQ(plat::ItemDelete(note_, "Body", 4), 0);
  chunk->AlterRichText(kActionLocate, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(chunk->Status, kStatusNotFound);
  item_->Status = kStatusNotFound;
  EXPECT_EQ(chunk->Exists(), 0);
  // Exists answers by its result alone: the chunk's and the item's status are cleared.
  EXPECT_EQ(chunk->Status, 0);
  EXPECT_EQ(item_->Status, 0);
}

TEST_F(ChunkGateway, OnlyAModifyingRequestUnderAutoSaveStoresTheNote) {
  item_->AutoSave = 1;
  // A change of the note in memory shows whether the note was stored.
  ASSERT_EQ(plat::ItemAppend(note_, 0, "Marker", 6, plat::TYPE_TEXT, "x", 1), 0);
  auto stored_has_marker = [&] {
    testsupport::OpenNote stored(db_.handle(), note_id_);
    for (const ItemSpec& item : ReadItems(stored.handle()))
      if (item.name == "Marker") return true;
    return false;
  };
  KavelRTChunk* chunk = Chunk("Table 2");
  chunk->AlterRichText(kActionLocate, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(chunk->Status, 0);
  EXPECT_FALSE(stored_has_marker()) << "a read-only request does not store the note";
  chunk->AlterRichText(2363, 0, 0, 0, 0, const_cast<char*>("Bold"), nullptr, nullptr, nullptr);
  EXPECT_EQ(chunk->Status, 0);
  EXPECT_TRUE(stored_has_marker());
}

// The twin for MIME items runs no action: a modifying request changes no
// record, reports success and under AutoSave stores the note; a narrowing
// leaves the chunk as it was; it refuses what the gateway refuses.
TEST_F(ChunkGateway, AlterMIMENeverChangesTheRecords) {
  const std::vector<Bytes> before = StoredRecords();
  item_->AutoSave = 1;
  ASSERT_EQ(plat::ItemAppend(note_, 0, "Marker", 6, plat::TYPE_TEXT, "x", 1), 0);
  KavelRTChunk* chunk = Chunk("Table 1");
  const std::string definition = chunk->Definition;
  const uint32_t simple = chunk->Context->SimpleDefinition;
  chunk->AlterMIME(kActionAppendText, 0, 3, 0, 0, const_cast<char*>("new"), nullptr, "Row 2", nullptr);
  EXPECT_EQ(chunk->Status, 0);
  EXPECT_EQ(chunk->Definition, definition);
  EXPECT_EQ(chunk->Context->SimpleDefinition, simple);
  EXPECT_EQ(LastChunkLevel(chunk)->next, nullptr) << "the narrowing is dropped";
  {
    testsupport::OpenNote stored(db_.handle(), note_id_);
    bool marker = false;
    for (const ItemSpec& item : ReadItems(stored.handle())) marker = marker || item.name == "Marker";
    EXPECT_TRUE(marker) << "AutoSave stored the note";
  }
  EXPECT_EQ(item_->Modified, 0) << "nothing was rewritten";
  EXPECT_EQ(StoredRecords(), before);

  chunk->AlterMIME(2836, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(chunk->Status, kStatusBadArgument);
  ASSERT_EQ(plat::ItemDelete(note_, "Body", 4), 0);
  chunk->AlterMIME(kActionLocate, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(chunk->Status, kStatusNotFound) << "as the gateway reports an item gone from its note";
}

TEST_F(ChunkGateway, ExistsAndTheTargetSteps) {
  KavelRTChunk* chunk = Chunk("Table 1");
  EXPECT_EQ(chunk->Exists(), 1);
  EXPECT_EQ(chunk->GetNextTarget(), 1);
  EXPECT_STREQ(chunk->Definition, "Table 2");
  EXPECT_EQ(chunk->GetNextTarget(), 1);
  EXPECT_EQ(chunk->GetNextTarget(), 0);
  EXPECT_STREQ(chunk->Definition, "Table 4") << "the step stays even when nothing is found";
  EXPECT_EQ(chunk->GetPreviousTarget(), 1);
  EXPECT_STREQ(chunk->Definition, "Table 3");

  KavelRTChunk* rows = Chunk("Table 1; Row 1-3");
  EXPECT_EQ(rows->GetNextTarget(), 1);
  EXPECT_STREQ(rows->Definition, "Table 1; Row 2-4");
  KavelRTChunk* first = Chunk("Table 1; Row 1");
  EXPECT_EQ(first->GetPreviousTarget(), 0);
  EXPECT_STREQ(first->Definition, "Table 1; Row 0");
  EXPECT_EQ(first->GetPreviousTarget(), 0);
  EXPECT_STREQ(first->Definition, "Table 1; Row 0");

  KavelRTChunk* everything = Chunk("Everything");
  EXPECT_EQ(everything->GetNextTarget(), 0) << "no ranges to step";
}

TEST_F(ChunkGateway, GetLastTargetEndsOnTheLastOne) {
  KavelRTChunk* chunk = Chunk("Table 1");
  EXPECT_EQ(chunk->GetLastTarget(), 1);
  EXPECT_STREQ(chunk->Definition, "Table 3");
  KavelRTChunk* none = Chunk("Section 1");
  EXPECT_EQ(none->GetLastTarget(), 0);
  EXPECT_STREQ(none->Definition, "Section 0");
}

TEST_F(ChunkGateway, GetCountCountsConsecutiveTargetsInsideTheChunk) {
  struct Case {
    const char* chunk;
    const char* type;
    long count;
  };
  const Case cases[] = {
      {"Table 1", "Row", 5}, {"Table 2", "Row", 2}, {"Table 3", "Row", 1},
      {"Everything", "Table", 3}, {"Table 1", "Section", 0}, {"Table 1", "Nonsense", -1},
      {"Table 1; Row 2", "Column", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.chunk) + " / " + c.type);
    KavelRTChunk* chunk = Chunk(c.chunk);
    const std::string definition = chunk->Definition;
    EXPECT_EQ(chunk->GetCount(c.type), c.count);
    EXPECT_EQ(chunk->Definition, definition);
    EXPECT_EQ(LastChunkLevel(chunk)->next, nullptr) << "the counted level is gone again";
  }
}

// Before, Outside and Ends With find a target for every index past the last
// element (the same records each time): counting them and running to the
// last of them end there instead of going through every 32-bit index.
TEST_F(ChunkGateway, CountsAndLastTargetsOfRelationsThatFindEveryIndexEnd) {
  for (const char* type : {"Before Table", "Outside Table", "Ends With Table"}) {
    SCOPED_TRACE(type);
    const long count = Chunk("Everything")->GetCount(type);
    EXPECT_GE(count, 1);
    EXPECT_LE(count, 3);
    KavelRTChunk* chunk = Chunk((std::string(type) + " 1").c_str());
    EXPECT_EQ(chunk->GetLastTarget(), 1);
    EXPECT_EQ(LastChunkLevel(chunk)->range_from[0] <= 4, true) << chunk->Definition;
  }
}

}  // namespace
}  // namespace enginetest
