// The graphics check and repair on any stored body: the first byte picks
// the action (VerifyGraphics, FixupGraphics or ConvertBitmaps) and the
// level, the rest is the body's records. Each answers without a crash or a
// read past a record, and a check leaves the stored body as it was.
#include <cstdlib>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_store.h"
#include "platform/note.h"

namespace {

enum class RepairAction : uint8_t { kVerify, kFixup, kConvertBitmaps, kCount };

std::vector<testsupport::Bytes> StoredRepairBody(testsupport::TestDatabase& db, plat::NOTEID id) {
  testsupport::OpenNote note(db.handle(), id);
  return testsupport::StoredValues(note.handle(), "Body");
}

void RunRepair(testsupport::TestDatabase& db, plat::NOTEID id, RepairAction action, uint16_t level) {
  RAZAviZiredod session;
  KavelRTItem item(&session);
  if (item.Connect("", db.path().c_str(), id, "Body", 0, "")) return;  // a body that does not load is refused
  KavelRTChunk* chunk = item.DefineChunk("Everything");
  if (!chunk) return;
  char messages[512] = {};
  chunk->MessageList = messages;
  chunk->MessageListSize = sizeof messages;
  switch (action) {
    case RepairAction::kVerify: (void)chunk->VerifyGraphics(level); break;  // the count of defects found
    case RepairAction::kFixup: (void)chunk->FixupGraphics(level, ""); break;
    default: (void)chunk->ConvertBitmaps(""); break;  // a bitmap that cannot be converted stays
  }
  chunk->MessageList = nullptr;
  if (action != RepairAction::kVerify) (void)item.Save(0);  // a body the repair could not write stays as it was
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  const uint8_t choice = input.Byte();
  const auto action = RepairAction(choice % uint8_t(RepairAction::kCount));
  const auto level = uint16_t((choice >> 2) % 4);
  testsupport::TestDatabase& db = fuzzsupport::FuzzDatabase();
  const plat::NOTEID id = db.AddDocument({testsupport::ItemSpec{"Body", plat::TYPE_COMPOSITE, 0, input.Rest()}});
  const std::vector<testsupport::Bytes> before = StoredRepairBody(db, id);
  RunRepair(db, id, action, level);
  if (action == RepairAction::kVerify && StoredRepairBody(db, id) != before) std::abort();
  (void)plat::NoteDelete(db.handle(), id);  // clean-up only; a leftover note does not affect the next input
  return 0;
}
