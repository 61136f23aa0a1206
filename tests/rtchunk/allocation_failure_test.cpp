// Allocation failure through the exported methods: every allocation an edit,
// a save or a rendering takes may fail (the platform's fail-after-N switch);
// each then answers a failure status, leaks nothing and leaves the stored
// note as it was. An exception inside a method stops at its boundary.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/alloc_hook.h"
#include "format/statuses.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::CdStream;
using testsupport::CompositeItem;
using testsupport::ItemSpec;

// One exported call on a connected item; answers its status (0 = done).
using Operation = uint16_t (*)(KavelRTItem* item, KavelRTChunk* chunk, RAZAviZiredod* session);

[[nodiscard]] uint16_t SavedEdit(KavelRTItem* item, uint16_t status) { return status ? status : item->Save(); }

[[nodiscard]] uint16_t AppendTextThenSave(KavelRTItem* item, KavelRTChunk* chunk, RAZAviZiredod*) {
  return SavedEdit(item, chunk->AppendText("added text", 10, "Bold"));
}
[[nodiscard]] uint16_t InsertTextThenSave(KavelRTItem* item, KavelRTChunk* chunk, RAZAviZiredod*) {
  return SavedEdit(item, chunk->InsertText("inserted", 8, nullptr));
}
[[nodiscard]] uint16_t AppendTableThenSave(KavelRTItem* item, KavelRTChunk* chunk, RAZAviZiredod*) {
  return SavedEdit(item, chunk->AppendTable(2, 2));
}
// The section and table builders write many records in a row: a failed
// append among them must fail the edit and keep the note.
[[nodiscard]] uint16_t MakeSectionThenSave(KavelRTItem* item, KavelRTChunk* chunk, RAZAviZiredod*) {
  return SavedEdit(item, chunk->MakeSection("Title", "Bold", "BorderColor=Red"));
}
[[nodiscard]] uint16_t AppendStyledTableThenSave(KavelRTItem* item, KavelRTChunk* chunk, RAZAviZiredod*) {
  return SavedEdit(item, chunk->AppendTable(2, 3, "TableMarginLeft=1 ColumnSpacing=0.1 BorderStyle=Solid"));
}
uint16_t SaveOnly(KavelRTItem* item, KavelRTChunk*, RAZAviZiredod*) { return item->Save(); }
[[nodiscard]] uint16_t RenderHTML(KavelRTItem*, KavelRTChunk* chunk, RAZAviZiredod* session) {
  char* html = chunk->GenerateHTML(nullptr, "HTML", "", 0);
  if (!html) return chunk->Status ? chunk->Status : uint16_t(kStatusBadInput);
  session->KavelDeallocPtr(html);
  return chunk->Status;
}

// Run before the call and outside the switch: a change Save then stores.
void PendingEdit(KavelRTChunk* chunk) { ASSERT_EQ(chunk->AppendText("pending", 7, nullptr), 0); }
void NoPreparation(KavelRTChunk*) {}

struct Case {
  const char* name;
  void (*prepare)(KavelRTChunk* chunk);
  Operation run;
};

const Case kCases[] = {
    {"AppendText+Save", NoPreparation, AppendTextThenSave},
    {"InsertText+Save", NoPreparation, InsertTextThenSave},
    {"AppendTable+Save", NoPreparation, AppendTableThenSave},
    {"AppendTable(properties)+Save", NoPreparation, AppendStyledTableThenSave},
    {"MakeSection+Save", NoPreparation, MakeSectionThenSave},
    {"Save", PendingEdit, SaveOnly},
    {"GenerateHTML", NoPreparation, RenderHTML},
};

class AllocationFailure : public testsupport::DataDirTest {
 protected:
  AllocationFailure() : db_("allocation.nsf") {
    note_id_ = AddNote();
    original_ = StoredNote();
  }
  plat::NOTEID AddNote() {
    CdStream body;
    body.Add(testsupport::ParagraphRecord()).Add(testsupport::TextRecord("First paragraph"));
    body.Add(testsupport::ParagraphRecord()).Add(testsupport::TextRecord("Second"));
    return db_.AddDocument({testsupport::TextItem("Subject", "Note"), CompositeItem("Body", body)});
  }
  ~AllocationFailure() override { plat::DisarmAllocFailure(); }

  std::vector<ItemSpec> StoredNote() {
    testsupport::OpenNote note(db_.handle(), note_id_);
    return testsupport::ReadItems(note.handle());
  }
  bool NoteUnchanged() {
    const std::vector<ItemSpec> now = StoredNote();
    return now.size() == original_.size() &&
           std::equal(now.begin(), now.end(), original_.begin(), [](const ItemSpec& a, const ItemSpec& b) {
             return a.name == b.name && a.type == b.type && a.flags == b.flags && a.value == b.value;
           });
  }

  // Connects a fresh session, prepares, then runs the call with `arm` applied
  // just before it; answers the call's status and what the switch saw.
  [[nodiscard]] uint16_t RunOnce(plat::NOTEID note_id, const Case& c, void (*arm)(uint64_t), uint64_t n, uint64_t* seen) {
    auto session = std::make_unique<RAZAviZiredod>();
    auto* item = new KavelRTItem(session.get());  // deleted with the session
    EXPECT_EQ(item->Connect("", db_.path().c_str(), note_id, "Body", 0, ""), 0);
    KavelRTChunk* chunk = item->DefineChunk("Everything");
    EXPECT_NE(chunk, nullptr);
    if (!chunk) return 0;
    c.prepare(chunk);
    arm(n);
    const uint16_t status = c.run(item, chunk, session.get());
    *seen = plat::AllocationsSeen();
    plat::DisarmAllocFailure();
    return status;
  }

  testsupport::TestDatabase db_;
  plat::NOTEID note_id_ = 0;
  std::vector<ItemSpec> original_;
};

void Count(uint64_t) { plat::CountAllocations(); }
void FailAfter(uint64_t n) { plat::ArmAllocFailure(n, plat::AllocFailMode::kFail); }
void ThrowAfter(uint64_t n) { plat::ArmAllocFailure(n, plat::AllocFailMode::kThrow); }

// Every N below the count: the calls take a few dozen allocations each.
std::vector<uint64_t> FailurePoints(uint64_t count) {
  std::vector<uint64_t> points;
  for (uint64_t n = 0; n < count; ++n) points.push_back(n);
  return points;
}

TEST_F(AllocationFailure, EveryFailedAllocationFailsTheCallAndKeepsTheNote) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    uint64_t count = 0;
    // Counted on a twin note: the successful call changes it.
    ASSERT_EQ(RunOnce(AddNote(), c, Count, 0, &count), 0) << "the call itself must succeed";
    ASSERT_GT(count, 0u);
    for (uint64_t n : FailurePoints(count)) {
      uint64_t seen = 0;
      EXPECT_NE(RunOnce(note_id_, c, FailAfter, n, &seen), 0) << "allocation " << n << " of " << count;
      ASSERT_TRUE(NoteUnchanged()) << "allocation " << n << " of " << count;
    }
  }
}

// An exception inside an exported method (here std::bad_alloc from an
// allocation) never leaves the call: the call fails (263 when the first
// allocation throws; later, an inner boundary may have turned it into the
// failure value its caller reports) and the note stays as it was.
TEST_F(AllocationFailure, AnExceptionStopsAtTheMethodBoundary) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    uint64_t count = 0;
    ASSERT_EQ(RunOnce(AddNote(), c, Count, 0, &count), 0);
    for (uint64_t n : {uint64_t{0}, count / 2, count - 1}) {
      uint64_t seen = 0;
      uint16_t status = 0;
      EXPECT_NO_THROW(status = RunOnce(note_id_, c, ThrowAfter, n, &seen));
      EXPECT_NE(status, 0) << "allocation " << n << " of " << count;
      if (n == 0) {
        EXPECT_EQ(status, kStatusOutOfMemory);
      }
      EXPECT_TRUE(NoteUnchanged()) << "allocation " << n << " of " << count;
    }
  }
}

}  // namespace
