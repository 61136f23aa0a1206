// Connecting an item to the content item of a design element found by name,
// class and design-flag pattern, or of a new working copy of it.

#include <cstdio>
#include <cstring>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/note.h"
#include "rtitem/connection.h"
#include "rtitem/item_texts.h"
#include "rtitem/open_failure_text.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

constexpr char kBody[] = "$Body";
constexpr char kFileData[] = "$FileData";
constexpr char kXPageSuffix[] = ".xsp";

// The element name of an XPage or custom control: ".xsp" is added (in the
// session's second scratch text) to a name shorter than five characters or
// one that does not end in it.
const char* XPageName(RAZAviZiredod* session, const char* name) {
  if (!name || !session) return name;
  const size_t length = std::strlen(name);
  const size_t suffix = sizeof kXPageSuffix - 1;
  if (length >= suffix + 1 && CompareAsciiNoCase(name + length - suffix, kXPageSuffix) == 0) return name;
  // A name too long to take the suffix names no element: it is looked up as
  // it is, and not found.
  if (length + suffix >= kScratchTextSize) return name;
  std::snprintf(session->ScratchText2, kScratchTextSize, "%s%s", name, kXPageSuffix);
  return session->ScratchText2;
}

// The connection's item name: the item becomes a design element's body,
// bound to nothing yet. False (20012 in Error) for an empty name.
bool TakeDesignItemName(KavelRTItem* item, const char* item_name) {
  item->Backend->DesignNote = 1;
  if (!item_name || !*item_name) {
    FreeItemText(item->FieldName);
    item->Error = kStatusBadConnectionText;
    return false;
  }
  SetOwnedText(item->FieldName, item_name);
  item->Backend->image_data = CompareAsciiNoCase(item_name, "$ImageData") == 0;
  item->Backend->container_type = kContainerRichText;
  item->IsConnected = 0;
  return true;
}

// The item holds the opened note: connected when the note has the item or
// a blank one can be written; then the font table's status, else 0.
uint16_t BindDesignNote(KavelRTItem* item, plat::NOTEHANDLE note) {
  item->Handle = note;
  (void)plat::NoteGetHeader(note, plat::NOTE_ID, &item->NoteID);  // a note not yet stored has no ID: 0 stands
  item->IsConnected = 0;
  if (ConnectedItemType(item) != 0 || item->CreateBlankRichTextItem() == 0) {
    item->IsConnected = 1;
    return item->InitialFontTable();
  }
  return 0;
}

const char* CopyNameOrNone(const char* copy_name) { return copy_name && *copy_name ? copy_name : nullptr; }

}  // namespace

uint16_t KavelRTItem::ConnectFormBody(const char* server, const char* path, const char* name,
                                      const char* copy_name, const char* pattern,
                                      const char* item_name) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Backend) return kStatusOutOfMemory;
    LeavePreviousConnection(this, 0, item_name);
    Backend->BorrowedHandles = 0;
    Backend->BorrowedDatabase = 0;
    Handle = 0;
    DatabaseHandle = 0;
    SetOwnedText(Server, server ? server : "");
    SetOwnedText(FilePath, path ? path : "");
    if (!TakeDesignItemName(this, item_name)) return kStatusBadConnectionText;
    plat::DBHANDLE db = 0;
    plat::NOTEHANDLE note = 0;
    OpenFailureText open_failure;
    const uint16_t status =
        OpenDatabaseAndNote(Session, Server, FilePath, NoteID, name, pattern, CopyNameOrNone(copy_name),
                            &db, &note, 0, AutoDecrypt, reinterpret_cast<char*>(AttachmentKey), &open_failure);
    LeaveOpenFailureText(Session, open_failure);
    if (status) {
      Status = status;
      return status;
    }
    DatabaseHandle = db;
    return BindDesignNote(this, note);
  });
}

uint16_t KavelRTItem::ConnectFormBodyInDB(uint32_t /*unused_database*/, const char* name,
                                          const char* copy_name, const char* pattern,
                                          const char* item_name) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Backend) return kStatusOutOfMemory;
    ForgetEarlierFailure(this);
    // Records loaded for another item name could only reach the note under
    // the new name: they go before the look-up, which may fail.
    if (!FieldName || !item_name || CompareAsciiNoCase(FieldName, item_name) != 0) {
      ReleaseRecordList(Session, Backend->records);
      ReleaseRecordList(Session, Backend->OutputRecords);
    }
    if (!TakeDesignItemName(this, item_name)) return kStatusBadConnectionText;
    if (!DatabaseHandle) {
      Status = kStatusBadInput;
      return kStatusBadInput;
    }
    plat::NOTEHANDLE note = 0;
    OpenFailureText open_failure;
    const uint16_t status =
        FindNoteOrDesignElement(Session, DatabaseHandle, NoteID, name, pattern, CopyNameOrNone(copy_name),
                                &note, 0, AutoDecrypt, reinterpret_cast<char*>(AttachmentKey), &open_failure);
    LeaveOpenFailureText(Session, open_failure);
    if (status) {
      Status = status;
      return status;
    }
    ReleaseRecordList(Session, Backend->records);
    ReleaseRecordList(Session, Backend->OutputRecords);
    if (Backend->BorrowedHandles) {
      // The note is the item's own from now on; the database stays the
      // caller's, as does the note the item leaves.
      Backend->BorrowedHandles = 0;
      Backend->BorrowedDatabase = 1;
    } else if (Handle) {
      DisconnectBorrowers(this);
      plat::NoteClose(Handle);
    }
    return BindDesignNote(this, note);
  });
}

uint16_t KavelRTItem::ConnectForm(const char* server, const char* path, const char* name,
                                  const char* copy_name) {
  return Guarded(this, [&]() -> uint16_t {
    return ConnectFormBody(server, path, name, copy_name, "-U-W", kBody);
  });
}

uint16_t KavelRTItem::ConnectFormBody(const char* server, const char* path, const char* name,
                                      const char* copy_name) {
  return Guarded(this, [&]() -> uint16_t {
    return ConnectFormBody(server, path, name, copy_name, "-U-W", kBody);
  });
}

uint16_t KavelRTItem::ConnectSubform(const char* server, const char* path, const char* name,
                                     const char* copy_name) {
  return Guarded(this, [&]() -> uint16_t {
    return ConnectFormBody(server, path, name, copy_name, "+U", kBody);
  });
}

uint16_t KavelRTItem::ConnectSubformBody(const char* server, const char* path, const char* name,
                                         const char* copy_name) {
  return Guarded(this, [&]() -> uint16_t {
    return ConnectFormBody(server, path, name, copy_name, "+U", kBody);
  });
}

uint16_t KavelRTItem::ConnectPage(const char* server, const char* path, const char* name,
                                  const char* copy_name) {
  return Guarded(this, [&]() -> uint16_t {
    return ConnectFormBody(server, path, name, copy_name, "(+-*W", kBody);
  });
}

uint16_t KavelRTItem::ConnectPageBody(const char* server, const char* path, const char* name,
                                      const char* copy_name) {
  return Guarded(this, [&]() -> uint16_t {
    return ConnectFormBody(server, path, name, copy_name, "(+-*W", kBody);
  });
}

uint16_t KavelRTItem::ConnectSharedField(const char* server, const char* path, const char* name,
                                         const char* copy_name) {
  return Guarded(this, [&]() -> uint16_t {
    return ConnectFormBody(server, path, name, copy_name, "*", kBody);
  });
}

uint16_t KavelRTItem::ConnectFrameSet(const char* server, const char* path, const char* name,
                                      const char* copy_name) {
  return Guarded(this, [&]() -> uint16_t {
    return ConnectFormBody(server, path, name, copy_name, "(+-*#", "$FrameSet");
  });
}

uint16_t KavelRTItem::ConnectImageResource(const char* server, const char* path, const char* name,
                                           const char* copy_name) {
  return Guarded(this, [&]() -> uint16_t {
    return ConnectFormBody(server, path, name, copy_name, "+i", "$ImageData");
  });
}

uint16_t KavelRTItem::ConnectFileResource(const char* server, const char* path, const char* name,
                                          const char* copy_name) {
  return Guarded(this, [&]() -> uint16_t {
    return ConnectFormBody(server, path, name, copy_name, "(+g=-/*", kFileData);
  });
}

uint16_t KavelRTItem::ConnectXPage(const char* server, const char* path, const char* name,
                                   const char* copy_name) {
  return Guarded(this, [&]() -> uint16_t {
    return ConnectFormBody(server, path, XPageName(Session, name), copy_name, "*gK", kFileData);
  });
}

uint16_t KavelRTItem::ConnectCustomControl(const char* server, const char* path, const char* name,
                                           const char* copy_name) {
  return Guarded(this, [&]() -> uint16_t {
    return ConnectFormBody(server, path, XPageName(Session, name), copy_name, "*g;", kFileData);
  });
}
