// The storage attachments of an edit of pictures, settled once the edit's
// outcome is known: those a failed edit made go again, and those a saved
// edit brought back inline go once nothing in the note names them any more.
#include <cstring>
#include <set>
#include <string>

#include "KavelRTItem.h"
#include "copy/attachments.h"
#include "copy/copied_records.h"
#include "copy/copy_services.h"
#include "format/record_layout.h"
#include "platform/composite.h"
#include "platform/item.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"

namespace {

// A storage link of an attachment, or a file hotspot, that names the file.
bool RecordNamesFile(const uint8_t* record, uint16_t signature, uint32_t length, const std::string& file) {
  if (signature == kSigStorageLink) {
    const uint16_t kind = RecordWord(record, length, storage_link::kKind);
    if ((kind != storage_link::kAttachment && kind != storage_link::kAttachment6) || length < storage_link::kText)
      return false;
    const uint32_t stated = RecordWord(record, length, storage_link::kTextLength);
    const uint32_t room = length - storage_link::kText;
    const std::string named(reinterpret_cast<const char*>(record) + storage_link::kText, stated < room ? stated : room);
    return AttachmentNameMatches(named, file.data(), file.size());
  }
  std::string named;
  return HotspotFileName(record, signature, length, true, &named) &&
         AttachmentNameMatches(named, file.data(), file.size());
}

struct NameSearch {
  const std::string* file;
  bool found;
};

[[nodiscard]] plat::STATUS SearchStoredRecord(void* context, const char* record, uint16_t signature, uint32_t length) {
  auto* search = static_cast<NameSearch*>(context);
  if (!search->found)
    search->found = RecordNamesFile(reinterpret_cast<const uint8_t*>(record), signature, length, *search->file);
  return 0;
}

std::string Lowered(const char* name, uint16_t length) {
  std::string out(name, length);
  for (char& ch : out) ch = AsciiLower(ch);
  return out;
}

[[nodiscard]] plat::STATUS CollectRichTextName(void* context, const char* name, uint16_t name_length,
                                               const plat::ItemRef& item) {
  if (item.type == plat::TYPE_COMPOSITE) static_cast<std::set<std::string>*>(context)->insert(Lowered(name, name_length));
  return 0;
}

// True when a record of the note's rich text names the file: the item's own
// records as it holds them now where it holds them loaded, the others as the
// note stores them. A note that cannot be read counts as naming it.
bool FileStillNamed(KavelRTItem* item, const std::string& file) {
  const rtbody_info* own = item->Backend ? item->Backend->records : nullptr;
  for (const cdrecord_info* n = own ? own->first_record : nullptr; n; n = n->next)
    if (RecordNamesFile(n->data, n->record_type, n->record_length, file)) return true;
  std::set<std::string> names;
  if (plat::ItemScan(item->Handle, CollectRichTextName, &names)) return true;
  const std::string own_name = item->FieldName ? Lowered(item->FieldName, uint16_t(std::strlen(item->FieldName))) : "";
  for (const std::string& name : names) {
    if (own && name == own_name) continue;
    NameSearch search{&file, false};
    if (plat::CompositeEnumerateItems(item->Handle, name.c_str(), SearchStoredRecord, &search) || search.found)
      return true;
  }
  return false;
}

void RemoveFile(plat::NOTEHANDLE note, const std::string& file) {
  plat::BLOCKID found{};
  const plat::STATUS scan = ScanAttachments(note, [&](const AttachmentEntry& entry) {
    if (!AttachmentNameMatches(entry.name, file.data(), file.size())) return false;
    found = entry.item;
    return true;
  });
  // One that cannot be removed stays in the note, named by nothing: that loses nothing.
  if (!scan) (void)plat::AttachmentDelete(note, found);
}

}  // namespace

void SettleStorageAttachments(KavelRTItem* item, bool saved, const StorageAttachments& files) {
  if (!item || !item->Handle) return;
  // Even a failed edit may have left its records in the item (a commit that
  // failed after the swap): a file goes only when nothing names it.
  for (const std::string& file : saved ? files.emptied : files.made)
    if (!FileStillNamed(item, file)) RemoveFile(item->Handle, file);
}
