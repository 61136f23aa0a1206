// The storage attachments of an edit of pictures, settled once the edit's
// outcome is known: those a failed edit made go again, and those a saved
// edit brought back inline go once nothing in the note names them any more.
#include <string>

#include "KavelRTItem.h"
#include "copy/attachments.h"
#include "copy/copy_services.h"
#include "copy/object_references.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"

namespace {

// True when a record of the note's rich text names the file: the item's own
// records as it holds them now where it holds them loaded, the others as the
// note stores them. A note that cannot be read counts as naming it.
bool FileStillNamed(KavelRTItem* item, const std::string& file) {
  const rtbody_info* own = item->Backend ? item->Backend->records : nullptr;
  NamedObjects named;
  for (const cdrecord_info* n = own ? own->first_record : nullptr; n; n = n->next)
    NoteNamedObject(n->data, n->record_type, n->record_length, true, &named);
  if (CollectNamedObjects(item->Handle, own ? item->FieldName : nullptr, &named)) return true;
  return named.NamesFile(file);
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
