// Connecting an item to a note of a database it opens itself, by note ID,
// universal ID or document-ID text, and creating the item blank there.
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/note.h"
#include "rtitem/connection.h"
#include "rtitem/item_texts.h"
#include "rtitem/open_failure_text.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

// The note to open: by note ID, or by universal ID when one is given.
struct NoteToOpen {
  plat::NOTEID note_id = 0;
  // When set, this decides how the note is opened and note_id stays 0.
  const plat::UNIVERSALNOTEID* unid = nullptr;
};

// Leaves the previous connection, takes the new texts and opens the
// database and the note as the item's own handles. The open status becomes
// the item's Status; the item is not connected yet.
void OpenOwnNote(KavelRTItem* item, const char* server, const char* path, const char* item_name,
                 const NoteToOpen& target) {
  // This must come first, while the item still has its old handles and texts; the lines below
  // overwrite them.
  LeavePreviousConnection(item, 0, item_name);
  SetServerText(item, server);
  SetPathText(item, path);
  SetItemNameText(item, item_name);
  item->NoteID = target.note_id;
  item->Backend->container_type = kContainerRichText;
  // Both flags are cleared because the handles opened below belong to the item and not to a
  // caller.
  item->Backend->BorrowedHandles = 0;
  item->Backend->BorrowedDatabase = 0;
  item->Handle = 0;
  item->DatabaseHandle = 0;
  plat::DBHANDLE db = 0;
  plat::NOTEHANDLE note = 0;
  const char* key = reinterpret_cast<const char*>(item->AttachmentKey);
  if (target.unid) {
    item->Status = OpenDatabaseAndNoteByUNID(item->Session, item->Server, item->FilePath,
                                             target.unid, &db, &note, 0, item->AutoDecrypt, key);
  } else {
    // Only the note ID route collects a failure text, which is handed to the session after the
    // open.
    OpenFailureText open_failure;
    item->Status = OpenDatabaseAndNote(item->Session, item->Server, item->FilePath,
                                       target.note_id, nullptr, nullptr, nullptr, &db, &note, 0,
                                       item->AutoDecrypt, key, &open_failure);
    LeaveOpenFailureText(item->Session, open_failure);
  }
  // The handles are stored whatever the status; the locals start at 0, so a handle the open did
  // not set stays 0.
  item->DatabaseHandle = db;
  item->Handle = note;
  // NoteID was set to 0 for a universal ID, so the real one is read from the opened note.
  if (target.unid && item->Status == 0) (void)plat::NoteGetHeader(note, plat::NOTE_ID, &item->NoteID);  // the note is open: it has its ID
  item->IsConnected = 0;
}

// Connects to an item that exists, whatever its type, or to a blank one when create is set. If the
// item is absent and create is 0, no status is set here, so the result can be 0 while IsConnected
// stays 0; callers must look at both.
[[nodiscard]] uint16_t ConnectOwnNote(KavelRTItem* item, const char* server, const char* path,
                        const char* item_name, int create, const NoteToOpen& target) {
  OpenOwnNote(item, server, path, item_name, target);
  // Without a name there is nothing to connect, so the note is closed again and its handle cleared
  // to keep it from being used later. A failed open keeps its own status; otherwise the answer is
  // bad input.
  if (!item->FieldName) {
    if (item->Handle) plat::NoteClose(item->Handle);
    item->Handle = 0;
    return item->Status ? item->Status : static_cast<plat::STATUS>(kStatusBadInput);
  }
  // The order matters: the type is looked up only on an opened note, and the blank item is written
  // only when the lookup found none.
  if (item->Status == 0 &&
      (ConnectedItemType(item) != 0 || (create && item->CreateBlankRichTextItem() == 0))) {
    item->IsConnected = 1;
    // Here a font table that cannot be read becomes the result of the call, although IsConnected
    // is already 1; CreateOnOwnNote ignores that status.
    item->Status = item->InitialFontTable();
  }
  if (item->Status) return item->Status;
  return item->Error ? kStatusBadInput : 0;
}

// A nonzero replace puts a blank item over an existing one; with 0 an existing item is kept and
// merely connected. A failed blank is stored in Status as well as returned.
[[nodiscard]] uint16_t CreateOnOwnNote(KavelRTItem* item, const char* server, const char* path,
                         const char* item_name, int replace, const NoteToOpen& target) {
  OpenOwnNote(item, server, path, item_name, target);
  if (item->Status) return item->Status;
  if (item->FieldName) {
    if (replace || ConnectedItemType(item) == 0) {
      if (const uint16_t status = item->CreateBlankRichTextItem()) return item->Status = status;
    }
    // The type is looked up again because the item may have been created just above.
    if (ConnectedItemType(item) != 0) {
      item->IsConnected = 1;
      (void)item->InitialFontTable();  // unread, the faces stay as they were
    }
  }
  return item->Error ? kStatusBadInput : 0;
}

// A null universal ID: the connection texts go and 1028 is the answer.
[[nodiscard]] uint16_t RefuseMissingUnid(KavelRTItem* item) {
  // Only the texts are released; the handles and Status are not touched, since this runs before
  // the previous connection is left.
  FreeItemText(item->Server);
  FreeItemText(item->FilePath);
  FreeItemText(item->FieldName);
  return kStatusBadArgument;
}

}  // namespace

uint16_t KavelRTItem::Connect(const char* server, const char* path, uint32_t note_id,
                              const char* item_name, int create, const char* /*options*/) {
  return Guarded(this, [&]() -> uint16_t {
    // Checked before the helpers run, because OpenOwnNote writes through Backend without testing
    // it.
    if (!Backend) return kStatusOutOfMemory;
    return ConnectOwnNote(this, server, path, item_name, create, {note_id, nullptr});
  });
}

uint16_t KavelRTItem::Connect(const char* server, const char* path, plat::UNIVERSALNOTEID* unid,
                              const char* item_name, int create, const char* /*options*/) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Backend) return kStatusOutOfMemory;
    if (!unid) return RefuseMissingUnid(this);
    return ConnectOwnNote(this, server, path, item_name, create, {0, unid});
  });
}

uint16_t KavelRTItem::Connect(const char* server, const char* path, const char* document_id,
                              const char* item_name, int create, const char* options) {
  return Guarded(this, [&]() -> uint16_t {
    // The type of id selects the note ID or universal ID overload, which then does the work.
    return ByDocumentID(document_id, [&](auto id) {
      return Connect(server, path, id, item_name, create, options);
    });
  });
}

uint16_t KavelRTItem::Create(const char* server, const char* path, uint32_t note_id,
                             const char* item_name, int replace, const char* /*options*/) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Backend) return kStatusOutOfMemory;
    return CreateOnOwnNote(this, server, path, item_name, replace, {note_id, nullptr});
  });
}

uint16_t KavelRTItem::Create(const char* server, const char* path, plat::UNIVERSALNOTEID* unid,
                             const char* item_name, int replace, const char* /*options*/) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Backend) return kStatusOutOfMemory;
    if (!unid) return RefuseMissingUnid(this);
    // The 0 is a placeholder: OpenOwnNote fills NoteID once the note is open.
    return CreateOnOwnNote(this, server, path, item_name, replace, {0, unid});
  });
}

uint16_t KavelRTItem::Create(const char* server, const char* path, const char* document_id,
                             const char* item_name, int replace) {
  return Guarded(this, [&]() -> uint16_t {
    return ByDocumentID(document_id, [&](auto id) {
      // The sixth argument, a null options text, keeps this call from matching the five-parameter
      // overload it is made from.
      return Create(server, path, id, item_name, replace, nullptr);
    });
  });
}
