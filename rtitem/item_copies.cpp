// Copies of the item's rich text into an item of another open note and back,
// and into an item of a document that the copy opens itself. The record
// copy is the copy engine's; a work item bound to the other note (its
// handles borrowed) stands for the other item for one call.
#include <cstring>
#include <memory>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "platform/item.h"
#include "platform/note.h"
#include "richtext/records/records.h"
#include "rtitem/connection.h"
#include "rtitem/open_failure_text.h"
#include "session/session.h"

namespace {

bool IsEmpty(const char* text) { return !text || !*text; }

// A work item of the same session; deleting it closes nothing, its
// handles being borrowed.
std::unique_ptr<KavelRTItem> WorkItem(RAZAviZiredod* session) { return std::make_unique<KavelRTItem>(session); }

bool SameNote(const KavelRTItem& a, const KavelRTItem& b) {
  return a.DatabaseHandle == b.DatabaseHandle && a.Handle == b.Handle;
}

// The item itself: copying it there has nothing to do.
bool IsItself(const KavelRTItem& item, plat::NOTEHANDLE note, const char* name) {
  return item.Handle == note && item.FieldName && CompareAsciiNoCase(item.FieldName, name) == 0;
}

// A read-only outcome of the copy engine counts as success.
uint16_t CopyOutcome(plat::STATUS status) { return status == kStatusReadOnlyDone ? 0 : uint16_t(status); }

// The document that CopyItem writes into: by note ID, or by universal ID
// when one is given.
struct TargetDocument {
  plat::NOTEID note_id = 0;
  const plat::UNIVERSALNOTEID* unid = nullptr;
};

// Opens the document, copies this item into its item and stores it; the
// document is closed again whatever the outcome.
[[nodiscard]] uint16_t CopyIntoDocument(KavelRTItem* item, const char* server, const char* path,
                                        const TargetDocument& target, const char* item_name, int overwrite) {
  if (!item->IsConnected) return kStatusNotConnected;
  plat::DBHANDLE db = 0;
  plat::NOTEHANDLE note = 0;
  const char* key = reinterpret_cast<const char*>(item->AttachmentKey);
  OpenFailureText open_failure;
  plat::STATUS status =
      target.unid ? OpenDatabaseAndNoteByUNID(item->Session, server, path, target.unid, &db, &note, 0,
                                              item->AutoDecrypt, key)
                  : OpenDatabaseAndNote(item->Session, server, path, target.note_id, nullptr, nullptr, nullptr, &db,
                                        &note, 0, item->AutoDecrypt, key, &open_failure);
  LeaveOpenFailureText(item->Session, open_failure);
  if (!status) {
    const bool had_item = plat::ItemIsPresent(note, item_name, uint16_t(std::strlen(item_name)));
    status = item->CopyBackend(note, item_name, overwrite);
    // An item kept as it was (overwrite 0) leaves the document unchanged.
    if (!status && !(had_item && !overwrite)) status = plat::NoteUpdate(note, 1);
  }
  if (note) (void)CloseNoteAndDatabase(db, note);  // a release
  item->Status = uint16_t(status);
  return item->Status;
}

[[nodiscard]] uint16_t CheckCopyItemTexts(const char* path, const char* item_name) {
  if (IsEmpty(path) || IsEmpty(item_name)) return kStatusBadConnectionText;
  if (std::strlen(path) > kMaxConnectionText || std::strlen(item_name) > kMaxConnectionText)
    return kStatusBadConnectionText;
  return 0;
}

}  // namespace

uint16_t KavelRTItem::CopyBackend(uint32_t target_note, const char* target_name, int overwrite) {
  return Guarded(this, [&]() -> uint16_t {
    if (!target_note || IsEmpty(target_name)) return kStatusBadArgument;
    const uint16_t type = GetItemDataType(target_note, target_name);
    if (type && !overwrite) return 0;
    if (IsItself(*this, target_note, target_name)) return 0;
    // An existing rich text item stays until the copy replaces it whole, so
    // a failed copy leaves it as it was; an item of another type makes way
    // for a blank one that the copy writes over.
    const int blank_first = overwrite && type != plat::TYPE_COMPOSITE;
    std::unique_ptr<KavelRTItem> work = WorkItem(Session);
    if (const uint16_t status = work->CreateBackend(target_note, target_name, blank_first)) return status;
    if (!work->IsConnected) return kStatusBadInput;
    const bool same_note = SameNote(*work, *this);
    plat::STATUS status = CopyOutcome(CopyRichTextItem(this, work.get(), same_note, 0));
    if (!status && same_note && AutoSave == 1) status = plat::NoteUpdate(Handle, 1);
    return uint16_t(status);
  });
}

uint16_t KavelRTItem::CopyFromBackend(uint32_t source_note, const char* source_name, int /*unused*/) {
  return Guarded(this, [&]() -> uint16_t {
    if (!source_note || IsEmpty(source_name)) return kStatusBadArgument;
    if (!Handle || IsEmpty(FieldName)) return kStatusNotConnected;
    std::unique_ptr<KavelRTItem> work = WorkItem(Session);
    if (work->ConnectBackend(source_note, source_name, 0) != 0 || !work->IsConnected) return kStatusBadInput;
    // The engine replaces this item's items only once the copy is written
    // whole: a failed copy leaves the item as it was, its cached records
    // too. Records cached before a copy that succeeded belong to the content
    // it replaced: they go, and the next read loads the copy.
    const uint16_t status = CopyOutcome(CopyRichTextItem(work.get(), this, SameNote(*work, *this), 0));
    if (!status) ReleaseLoadedRecords(this);
    return status;
  });
}

uint16_t KavelRTItem::CopyItem(const char* server, const char* path, uint32_t note_id, const char* item_name,
                               int overwrite) {
  return Guarded(this, [&]() -> uint16_t {
    if (const uint16_t status = CheckCopyItemTexts(path, item_name)) return status;
    return CopyIntoDocument(this, server, path, {note_id, nullptr}, item_name, overwrite);
  });
}

uint16_t KavelRTItem::CopyItem(const char* server, const char* path, plat::UNIVERSALNOTEID* unid,
                               const char* item_name, int overwrite) {
  return Guarded(this, [&]() -> uint16_t {
    if (const uint16_t status = CheckCopyItemTexts(path, item_name)) return status;
    if (!unid) return kStatusBadArgument;
    return CopyIntoDocument(this, server, path, {0, unid}, item_name, overwrite);
  });
}

uint16_t KavelRTItem::CopyItem(const char* server, const char* path, const char* document_id,
                               const char* item_name, int overwrite) {
  return Guarded(this, [&]() -> uint16_t {
    if (const uint16_t status = CheckCopyItemTexts(path, item_name)) return status;
    return ByDocumentID(document_id, [&](auto id) { return CopyItem(server, path, id, item_name, overwrite); });
  });
}
