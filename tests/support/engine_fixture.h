// Shared set-up of the action engine tests: a session, a note holding a rich
// text item built from records, the item bound to it, and chunks on it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "richtext/engine/action.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/model/action_answer.h"
#include "richtext/records/recordlist.h"
#include "richtext/model/chunk_context.h"
#include "richtext/model/rtbackend.h"
#include "session/globals.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace enginetest {

using testsupport::Bytes;
using testsupport::CdStream;

struct Located {
  plat::STATUS status;
  uint32_t first;
  uint32_t last;
};

// A definition and the first and last record it should locate.
struct Expect {
  const char* definition;
  uint32_t first;
  uint32_t last;
};

// The records of a list, each as its bytes.
inline std::vector<Bytes> RecordBytes(const rtbody_info* list) {
  std::vector<Bytes> out;
  for (const cdrecord_info* n = list ? list->first_record : nullptr; n; n = n->next)
    out.emplace_back(n->data, n->data + n->record_length);
  return out;
}

class EngineTest : public testsupport::DataDirTest {
 protected:
  EngineTest() : db_("engine.nsf") {}
  ~EngineTest() override {
    ReleaseChunks();
    item_.reset();
    if (note_) plat::NoteClose(note_);
  }

  void UseItems(const std::vector<testsupport::ItemSpec>& items, const std::string& name = "Body") {
    ReleaseChunks();
    item_.reset();
    if (note_) plat::NoteClose(note_);
    note_id_ = db_.AddDocument(items);
    testsupport::CheckStatus(plat::NoteOpen(db_.handle(), note_id_, 0, &note_), "open note");
    name_ = name;
    item_ = std::make_unique<KavelRTItem>(&session_);
    testsupport::CheckStatus(item_->ConnectBackend(note_, name_.c_str(), 0), "connect item");
  }
  void UseRecords(const CdStream& records, const std::string& name = "Body") {
    UseItems({testsupport::CompositeItem(name, records)}, name);
  }

  // A chunk of the item defined by the text (fails the test when it does not parse).
  KavelRTChunk* Chunk(const char* definition) {
    auto* chunk = new KavelRTChunk(&session_, item_.get());
    chunks_.push_back(chunk);
    EXPECT_EQ(chunk->DefineChunk(nullptr, definition), chunk) << definition;
    return chunk;
  }

  // Runs an action on the chunk straight through the driver, handing it
  // `handed_`; its answer is in `answer_`.
  [[nodiscard]] plat::STATUS Run(KavelRTChunk* chunk, uint16_t code, int32_t number1 = 0, char* text1 = nullptr,
                   char* text2 = nullptr, chunkdef_info* sub = nullptr) {
    return RunNumbers(chunk, code, number1, 0, text1, text2, sub);
  }
  [[nodiscard]] plat::STATUS RunNumbers(KavelRTChunk* chunk, uint16_t code, int32_t number1, int32_t number2,
                                        char* text1 = nullptr, char* text2 = nullptr, chunkdef_info* sub = nullptr) {
    answer_ = ActionAnswer{};
    answer_.handed = handed_;
    return ProcessRichTextAction(chunk, note_, name_.c_str(), code, number1, number2, 0, 0, text1, text2, nullptr,
                                 sub, nullptr, &answer_);
  }

  // The first and last record of every target of the definition.
  Located Locate(const char* definition, int32_t number1 = 0) {
    KavelRTChunk* chunk = Chunk(definition);
    session_.Globals->TargetFirstRecord = session_.Globals->TargetLastRecord = 0;
    const plat::STATUS status = Run(chunk, kActionLocate, number1);
    return {status, session_.Globals->TargetFirstRecord, session_.Globals->TargetLastRecord};
  }

  // The loaded records of the item, each as its bytes.
  std::vector<Bytes> LoadedRecords() const { return RecordBytes(item_->Backend->records); }

  // Locates each definition and compares the records found.
  void CheckLocated(const std::vector<Expect>& cases) {
    for (const Expect& e : cases) {
      SCOPED_TRACE(e.definition);
      const Located got = Locate(e.definition);
      EXPECT_EQ(got.status, 0);
      EXPECT_EQ(got.first, e.first);
      EXPECT_EQ(got.last, e.last);
    }
  }

  // The records of the item as its note holds them now (loaded afresh when
  // the last edit committed them).
  std::vector<Bytes> StoredRecords() {
    KavelRTChunk* everything = Chunk("Everything");
    EXPECT_EQ(Run(everything, kActionLocate), 0);
    return LoadedRecords();
  }

  void ReleaseChunks() {
    for (KavelRTChunk* chunk : chunks_) delete chunk;
    chunks_.clear();
  }

  RAZAviZiredod session_;
  testsupport::TestDatabase db_;
  plat::NOTEID note_id_ = 0;
  plat::NOTEHANDLE note_ = 0;
  std::string name_;
  std::unique_ptr<KavelRTItem> item_;
  std::vector<KavelRTChunk*> chunks_;
  std::string handed_;    // the text the next run is handed
  ActionAnswer answer_;   // what the last run answered
};

}  // namespace enginetest
