// The document object: its note, opened by UNID or taken over, and its
// text properties.
#include <cstring>

#include "KavelDatabase.h"
#include "KavelDocument.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "collection/document_parts.h"
#include "collection/object_properties.h"
#include "format/script_member_codes.h"
#include "platform/note.h"
#include "session/session.h"

namespace {

using namespace script_codes::document;

constexpr object_property kDocumentProperties[] = {
    {"Authors", kPropAuthors, false, true, false},
    {"Readers", kPropReaders, false, true, false},
    {nullptr, 0, false, false, false},
};

// A database object whose handle is 0 counts as closed, just like a null pointer.
bool DatabaseOpen(const KavelDatabase* database) { return database && database->Handle; }

}  // namespace

// Both pointers are nulled, so a repeated call does nothing. Opening, closing and destruction can
// each call this without checking first.
void DropDocumentItem(KavelDocument* document) {
  delete document->Chunk;
  document->Chunk = nullptr;
  delete document->Item;
  document->Item = nullptr;
}

// Takes over an open note: the destructor closes the handle, even when the arguments are refused
// here, because it is stored before the check.
KavelDocument::KavelDocument(RAZAviZiredod* session, KavelDatabase* database, uint32_t note_handle)
    : Session(session), Database(database), NoteHandle(note_handle) {
  if (!DatabaseOpen(database) || !note_handle) {
    Status = kStatusBadInput;
    return;
  }
  // The UNID is the leading part of the originator ID, so copying only its size leaves out the
  // sequence data that follows.
  plat::ORIGINATORID oid{};
  if (plat::NoteGetHeader(note_handle, plat::NOTE_OID, &oid) == 0) memcpy(&UNID, &oid, sizeof UNID);
}

KavelDocument::KavelDocument(RAZAviZiredod* session, KavelDatabase* database, plat::UNIVERSALNOTEID* unid)
    : Session(session), Database(database) {
  if (!DatabaseOpen(database) || !unid) Status = kStatusBadInput;
  // The UNID is kept even when opening fails, so a later OpenNote() without arguments can try the
  // same note again.
  if (unid && database) {
    (void)OpenNote(unid);  // a constructor cannot answer: OpenNote keeps its failure in Status
    UNID = *unid;
  }
}

KavelDocument::~KavelDocument() {
  DropDocumentItem(this);
  if (NoteHandle) plat::NoteClose(NoteHandle);
  NoteHandle = 0;
}

// The present note is closed before the arguments are checked, so a failed call leaves the
// document with no note at all. UNID is not changed here.
uint16_t KavelDocument::OpenNote(plat::UNIVERSALNOTEID* unid) {
  return Guarded(this, [&]() -> uint16_t {
    if (NoteHandle) {
      // The item and chunk work on the note's handle: they go with it.
      DropDocumentItem(this);
      plat::NoteClose(NoteHandle);
      NoteHandle = 0;
    }
    if (!DatabaseOpen(Database) || !unid) {
      Status = kStatusBadInput;
      return Status;
    }
    plat::NOTEHANDLE note = 0;
    Status = static_cast<uint16_t>(plat::NoteOpenByUNID(Database->Handle, unid, 0, &note));
    if (Status == 0) NoteHandle = note;
    return Status;
  });
}

// An open note is left alone and counts as success. Otherwise the note is opened by the stored
// UNID, which is how a document comes back after CloseNote.
uint16_t KavelDocument::OpenNote() {
  return Guarded(this, [&]() -> uint16_t {
    if (NoteHandle) {
      Status = 0;
      return Status;
    }
    plat::UNIVERSALNOTEID unid = UNID;
    return OpenNote(&unid);
  });
}

// Closing a document that has no open note succeeds with Status 0. The handle is cleared even if
// NoteClose reports an error, so the destructor does not close it a second time.
void KavelDocument::CloseNote() {
  Guarded(this, [&] {
    Status = 0;
    DropDocumentItem(this);
    if (NoteHandle) {
      Status = static_cast<uint16_t>(plat::NoteClose(NoteHandle));
      NoteHandle = 0;
    }
  });
}

uint16_t KavelDocument::GetPropertyText(const char* name, char* buffer, uint16_t size) {
  return Guarded(this, [&]() -> uint16_t {
    if (buffer && size) buffer[0] = '\0';
    FindObjectProperty(kDocumentProperties, name);
    // The return area is shared by the session's calls; emptying it keeps an earlier call's text
    // out of this answer.
    Session->ReturnArea[0] = '\0';
    Session->ReturnLength = 0;
    AnswerPropertyText(Session, buffer, size);
    return 0;
  });
}

// The size argument is ignored, so the value has to be NUL-terminated.
int KavelDocument::SetPropertyText(const char* name, const char* value, uint16_t) {
  return Guarded(this, [&]() -> int {
    return SetObjectPropertyText(Session, kDocumentProperties, name, value);
  }, 0);
}

double KavelDocument::GetPropertyNumber(const char*) {
  return Guarded(this, [&]() -> double {
    return 0.0;
  }, 0);
}

uint16_t KavelDocument::SetPropertyNumber(const char*, double) {
  return Guarded(this, [&]() -> uint16_t {
    return 0;
  });
}
