// Committing an item's records to its note, and storing the note.
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "platform/note.h"
#include "platform/status.h"
#include "richtext/records/records.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

constexpr uint32_t kPlatformTextSize = 1024;

// The platform's text of a failed status, shown to the user.
void ShowPlatformStatus(RAZAviZiredod* session, plat::STATUS status) {
  char local[kPlatformTextSize];
  char* text = session ? session->ScratchText1 : local;
  plat::StatusText(status & 0x3FFF, text, kPlatformTextSize);
  ShowStatusMessage(text);
}

// Writes the list to the item's note under the item's name. A list that
// did not load whole is not written: it would replace the stored item by
// part of it.
[[nodiscard]] plat::STATUS WriteBack(KavelRTItem* item, rtbody_info* list) {
  if (!item->Handle || !item->FieldName) return kStatusNoNote;
  if (!RecordListIsComplete(list)) return list->load_status ? list->load_status : static_cast<plat::STATUS>(kStatusBadStructure);
  list->note_handle = item->Handle;
  list->item_name = item->FieldName;
  return WriteRichTextRecordsReleasing(list, item);
}

}  // namespace

uint16_t KavelRTItem::Commit() {
  return Guarded(this, [&]() -> uint16_t {
    if (!Backend || !Backend->records) return 0;
    rtbody_info* list = Backend->records;
    // The new items are written before the old ones go; a failed write
    // leaves the note with the item it had.
    const plat::STATUS status = WriteBack(this, list);
    ReleaseRecordList(Session, Backend->records);
    if (status) {
      Status = status;
      LogText(status, "%s: Rich text item '%s' could not be written back",
              Session ? Session->ProductName : "Tarno", FieldName ? FieldName : "");
    }
    return status;
  });
}

uint16_t KavelRTItem::Save() {
  return Guarded(this, [&]() -> uint16_t {
    // Records an edit wrote stay in memory only while they are cached (the
    // engine commits them otherwise): they reach the note even when the
    // caching was switched off after the edit.
    const rtbody_info* records = Backend ? Backend->records : nullptr;
    if (records && (CacheRecords || records->output_flag)) {
      // Cached changes that did not reach the note are not reported as saved.
      if (const uint16_t status = Commit()) return status;
    }
    const bool design_note = Backend && Backend->DesignNote;
    // The stand-in platform stores design notes as they are: there is no
    // preparation to run before the update.
    const plat::STATUS status = plat::NoteUpdate(Handle, 1);
    if (status) {
      ShowPlatformStatus(Session, status);
      return status;
    }
    (void)plat::NoteGetHeader(Handle, plat::NOTE_ID, &NoteID);  // the note was just stored: it has its ID
    // The note is stored: a refresh that fails leaves only the design
    // collection behind, which does not undo the save.
    if (design_note) (void)RefreshDesignCollection(DatabaseHandle);  // the save stands: a stale design collection does not undo it
    return 0;
  });
}

uint16_t KavelRTItem::Save(int nesting_tolerance) {
  return Guarded(this, [&]() -> uint16_t {
    // The tolerance belongs to this item: other items keep strict checks.
    if (Backend) Backend->structure_check_override = nesting_tolerance != 0;
    return Save();
  });
}
