// Removing the OLE objects and attached files that records refer to: the
// records of an item about to be replaced, or of the window of records a
// chunk removes.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "copy/attachments.h"
#include "copy/copied_records.h"
#include "copy/copy_services.h"
#include "copy/item_copy.h"
#include "copy/remove_window.h"
#include "platform/composite.h"
#include "platform/item.h"
#include "platform/ole.h"
#include "platform/status.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

// Deletes the "$FILE" attachment of that name, when the note has one.
[[nodiscard]] plat::STATUS DeleteAttachedFile(plat::NOTEHANDLE note, const std::string& name) {
  plat::BLOCKID file{};
  bool found = false;
  const plat::STATUS scan = ScanAttachments(note, [&](const AttachmentEntry& entry) {
    found = AttachmentNameMatches(entry.name, name.data(), name.size());
    if (found) file = entry.item;
    return found;
  });
  // a file that is gone already needs no removal
  if (scan != 0 && scan != kStatusNotFound) return scan;
  return found ? LowStatus(plat::AttachmentDelete(note, file)) : 0;
}

// Deletes the OLE object of that name; one that is gone already needs no
// removal.
[[nodiscard]] plat::STATUS DeleteOleObject(plat::NOTEHANDLE note, const std::string& name) {
  const plat::STATUS status = LowStatus(plat::OleObjectDelete(note, name.c_str()));
  return status == plat::ERR_ATTACHMENT ? 0 : status;
}

}  // namespace

[[nodiscard]] plat::STATUS RemoveWindowRecordCallback(void* context, const char* record, uint16_t signature, uint32_t length) {
  auto* c = static_cast<rtaction_info*>(context);
  ++c->walked_records;
  if (c->window_first && (c->walked_records < c->window_first || c->walked_records > c->window_last)) return 0;
  const auto* r = reinterpret_cast<const uint8_t*>(record);
  std::string name;
  if (OleObjectName(r, signature, length, &name)) return DeleteOleObject(c->note_handle, name);
  if (!HotspotFileName(r, signature, length, true, &name)) return 0;
  return DeleteAttachedFile(c->note_handle, name);
}

[[nodiscard]] plat::STATUS EnumerateItemForCopy(KavelRTItem* item) {
  if (!item || !item->FieldName) return kStatusBadInput;
  auto context = std::make_unique<rtaction_info>();
  context->session = item->Session;
  context->database_handle = item->DatabaseHandle;
  context->note_handle = item->Handle;
  return WalkItemRecords(item, RemoveWindowRecordCallback, context.get(), kShortestWalkedItem);
}

namespace {

// The files and OLE objects that records name.
struct NamedObjects {
  std::vector<std::string> files;
  std::vector<std::string> objects;
};

// Notes the OLE object or the file that the record names. Only a file
// hotspot names a file that it takes with it; as a reference that keeps a
// file, any hotspot whose data is its name counts.
void NoteNamedObject(const uint8_t* record, uint16_t signature, uint32_t length, bool any_hotspot,
                     NamedObjects* named) {
  std::string name;
  if (OleObjectName(record, signature, length, &name))
    named->objects.push_back(name);
  else if (HotspotFileName(record, signature, length, any_hotspot, &name))
    named->files.push_back(name);
}

[[nodiscard]] plat::STATUS NoteReferenceCallback(void* context, const char* record, uint16_t signature, uint32_t length) {
  NoteNamedObject(reinterpret_cast<const uint8_t*>(record), signature, length, true,
                  static_cast<NamedObjects*>(context));
  return 0;
}

struct OtherItems {
  const char* own_name;
  NamedObjects* named;
};

// What a rich text item of the note other than the item's own names.
[[nodiscard]] plat::STATUS NoteOtherItemCallback(void* context, const char* name, uint16_t name_length,
                                                 const plat::ItemRef& item) {
  auto* other = static_cast<OtherItems*>(context);
  if (item.type != plat::TYPE_COMPOSITE ||
      EqualsNoCase(name, name_length, other->own_name, std::strlen(other->own_name)))
    return 0;
  const auto* value = static_cast<const char*>(plat::LockBlock(item.value));
  if (!value) return plat::ERR_INVALID_HANDLE;
  const plat::STATUS status =
      item.length > 2 ? plat::CompositeEnumerate(value + 2, item.length - 2, NoteReferenceCallback, other->named) : 0;
  plat::UnlockBlock(item.value);
  return status == kStatusNotFound || status == kStatusRecordSkipped ? 0 : status;
}

bool NamesObject(const NamedObjects& named, const std::string& object) {
  for (const std::string& name : named.objects)
    if (name == object) return true;
  return false;
}

bool NamesFile(const NamedObjects& named, const std::string& file) {
  for (const std::string& name : named.files)
    if (AttachmentNameMatches(name, file.data(), file.size())) return true;
  return false;
}

}  // namespace

[[nodiscard]] plat::STATUS RemoveObjectsOfRecords(KavelRTItem* item, const rtbody_info* records, uint32_t first,
                                                  uint32_t last) {
  if (!item || !item->FieldName) return kStatusBadInput;
  NamedObjects taken;
  NamedObjects kept;
  uint32_t number = 0;
  for (const cdrecord_info* node = records ? records->first_record : nullptr; node && node->record_length;
       node = node->next) {
    ++number;
    const bool inside = !first || (number >= first && number <= last);
    NoteNamedObject(node->data, node->record_type, node->record_length, !inside, inside ? &taken : &kept);
  }
  if (taken.files.empty() && taken.objects.empty()) return 0;
  OtherItems other{item->FieldName, &kept};
  if (plat::STATUS status = plat::ItemScan(item->Handle, NoteOtherItemCallback, &other)) return status;
  for (const std::string& object : taken.objects) {
    if (NamesObject(kept, object)) continue;
    if (plat::STATUS status = DeleteOleObject(item->Handle, object)) return status;
  }
  for (const std::string& file : taken.files) {
    if (NamesFile(kept, file)) continue;
    if (plat::STATUS status = DeleteAttachedFile(item->Handle, file)) return status;
  }
  return 0;
}
