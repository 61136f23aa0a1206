// The walk over a note's "$FILE" items that every attachment operation shares.
#include <cstring>

#include "copy/attachments.h"
#include "platform/attach.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "session/session.h"

namespace {


// Reads the descriptor and name of one item; false for a value that is no
// file object or is cut short (the item is skipped).
bool ReadEntry(const plat::ItemRef& ref, AttachmentEntry* entry) {
  const uint8_t* value = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
  if (!value) return false;
  bool ok = false;
  const size_t header = sizeof(uint16_t) + sizeof(plat::FILEOBJECT);
  if (ref.length >= header) {
    std::memcpy(&entry->descriptor, value + sizeof(uint16_t), sizeof entry->descriptor);
    if (ref.length - header >= entry->descriptor.FileNameLength) {
      entry->name.assign(reinterpret_cast<const char*>(value + header), entry->descriptor.FileNameLength);
      entry->item = ref.item;
      ok = true;
    }
  }
  plat::UnlockBlock(ref.value);
  return ok;
}

}  // namespace

[[nodiscard]] plat::STATUS ScanAttachments(plat::NOTEHANDLE note, const std::function<bool(const AttachmentEntry&)>& visit) {
  plat::ItemRef ref{};
  plat::STATUS status = plat::ItemFind(note, plat::kFileItemName, plat::kFileItemNameLength, &ref);
  while (status == plat::NOERROR) {
    AttachmentEntry entry{};
    if (ref.type == plat::TYPE_OBJECT && ReadEntry(ref, &entry) && visit(entry)) return 0;
    status = plat::ItemFindNext(note, ref.item, plat::kFileItemName, plat::kFileItemNameLength, &ref);
  }
  return LowStatus(status);
}

bool AttachmentNameMatches(const std::string& stored, const char* wanted, size_t wanted_length) {
  return stored.size() == wanted_length && EqualNoCase(stored.data(), wanted, wanted_length);
}
