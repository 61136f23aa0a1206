// What the rich text of a note names: OLE object records and hotspots, read
// over its composite items.
#include "copy/object_references.h"

#include <cstring>

#include "copy/attachments.h"
#include "copy/copied_records.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "platform/composite.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

// Returns 0 for every record so that the enumeration runs to the end of the value. It counts any
// hotspot, since a name noted here keeps a file in place.
[[nodiscard]] plat::STATUS NoteReferenceCallback(void* context, const char* record, uint16_t signature, uint32_t length) {
  NoteNamedObject(reinterpret_cast<const uint8_t*>(record), signature, length, true,
                  static_cast<NamedObjects*>(context));
  return 0;
}

struct OtherItems {
  const char* except;
  NamedObjects* named;
};

// What a rich text item of the note other than the excepted ones names.
[[nodiscard]] plat::STATUS NoteOtherItemCallback(void* context, const char* name, uint16_t name_length,
                                                 const plat::ItemRef& item) {
  auto* other = static_cast<OtherItems*>(context);
  if (item.type != plat::TYPE_COMPOSITE ||
      (other->except && EqualsNoCase(name, name_length, other->except, std::strlen(other->except))))
    return 0;
  const auto* value = static_cast<const char*>(plat::LockBlock(item.value));
  // An item that cannot be locked ends the scan with an error instead of being passed over: its
  // names would be missing, and a removal could then take an object it still uses.
  if (!value) return plat::ERR_INVALID_HANDLE;
  // The records start after the value's two-byte type word, so an item of 10 bytes holds 8 bytes
  // of records and one of 2 or fewer holds none.
  const plat::STATUS status =
      item.length > 2 ? plat::CompositeEnumerate(value + 2, item.length - 2, NoteReferenceCallback, other->named) : 0;
  plat::UnlockBlock(item.value);
  return status == kStatusNotFound || status == kStatusRecordSkipped ? 0 : status;
}

// The attachment a picture's storage link names (kinds 1 and 6).
bool StorageLinkAttachmentName(const uint8_t* record, uint16_t signature, uint32_t length, std::string* name) {
  if (signature != kSigStorageLink || length < storage_link::kText) return false;
  const uint16_t kind = ReadWord(record + storage_link::kKind);
  if (kind != storage_link::kAttachment && kind != storage_link::kAttachment6) return false;
  const uint16_t text_length = ReadWord(record + storage_link::kTextLength);
  // The subtraction cannot wrap, as the length was checked against kText above. An empty text, or
  // one that runs past the record, names nothing.
  if (text_length == 0 || text_length > length - storage_link::kText) return false;
  name->assign(reinterpret_cast<const char*>(record + storage_link::kText), text_length);
  return true;
}

}  // namespace

bool NamedObjects::NamesObject(const std::string& object) const {
  for (const std::string& name : objects)
    if (name == object) return true;
  return false;
}

// Compares through AttachmentNameMatches, as the deletion of attachments does, so a file kept
// under one spelling is not removed under another.
bool NamedObjects::NamesFile(const std::string& file) const {
  for (const std::string& name : files)
    if (AttachmentNameMatches(name, file.data(), file.size())) return true;
  return false;
}

void NoteNamedObject(const uint8_t* record, uint16_t signature, uint32_t length, bool any_hotspot,
                     NamedObjects* named) {
  std::string name;
  if (OleObjectName(record, signature, length, &name))
    named->objects.push_back(name);
  else if (HotspotFileName(record, signature, length, any_hotspot, &name) ||
           StorageLinkAttachmentName(record, signature, length, &name))
    named->files.push_back(name);
}

// Appends to `named` without clearing it, so a caller may have put names there first, as
// RemoveObjectsOfRecords does.
[[nodiscard]] plat::STATUS CollectNamedObjects(plat::NOTEHANDLE note, const char* except, NamedObjects* named) {
  OtherItems other{except, named};
  return plat::ItemScan(note, NoteOtherItemCallback, &other);
}
