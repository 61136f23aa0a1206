// Removing the OLE objects and attached files that records refer to: the
// records of an item about to be replaced, or of the window of records a
// chunk removes. What a record left in the note still names stays.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "copy/attachments.h"
#include "copy/copied_records.h"
#include "copy/copy_services.h"
#include "copy/item_copy.h"
#include "copy/object_references.h"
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

// Deletes what `taken` names and `kept` does not: the first failure ends it.
[[nodiscard]] plat::STATUS DeleteUnnamedObjects(plat::NOTEHANDLE note, const NamedObjects& taken,
                                                const NamedObjects& kept) {
  for (const std::string& object : taken.objects) {
    if (kept.NamesObject(object)) continue;
    if (plat::STATUS status = DeleteOleObject(note, object)) return status;
  }
  for (const std::string& file : taken.files) {
    if (kept.NamesFile(file)) continue;
    if (plat::STATUS status = DeleteAttachedFile(note, file)) return status;
  }
  return 0;
}

// Notes what a record of the item names, hotspots of any kind among them.
[[nodiscard]] plat::STATUS NoteItemRecordCallback(void* context, const char* record, uint16_t signature,
                                                  uint32_t length) {
  NoteNamedObject(reinterpret_cast<const uint8_t*>(record), signature, length, true,
                  static_cast<NamedObjects*>(context));
  return 0;
}

}  // namespace

[[nodiscard]] plat::STATUS EnumerateItemForCopy(KavelRTItem* item) {
  if (!item || !item->FieldName) return kStatusBadInput;
  NamedObjects taken;
  if (plat::STATUS status = WalkItemRecords(item, NoteItemRecordCallback, &taken, kShortestWalkedItem)) return status;
  if (taken.files.empty() && taken.objects.empty()) return 0;
  NamedObjects kept;
  if (plat::STATUS status = CollectNamedObjects(item->Handle, item->FieldName, &kept)) return status;
  return DeleteUnnamedObjects(item->Handle, taken, kept);
}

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
  if (plat::STATUS status = CollectNamedObjects(item->Handle, item->FieldName, &kept)) return status;
  return DeleteUnnamedObjects(item->Handle, taken, kept);
}
