// Notes in memory: handles, creation, copies and header fields.
#include "platform/note.h"

#include <cstring>

#include "platform/database.h"
#include "platform/handles.h"
#include "platform/idtable.h"
#include "platform/status.h"
#include "platform/store_db.h"
#include "platform/note_internal.h"
#include "platform/store_objects.h"
#include "platform/store_random.h"
#include "platform/timedate.h"

namespace plat {
namespace store {
namespace {

// The table owns the open notes; GetNote lends a pointer, and NoteClose takes the note out.
detail::HandleTable<Note>& Notes() {
  static detail::HandleTable<Note> table(detail::HandleKind::Note);
  return table;
}

// *handle is written only by AddNote at the end. On an earlier failure the half-loaded note is
// freed by its unique_ptr.
[[nodiscard]] STATUS OpenLoaded(DBHANDLE db, NOTEID id, NOTEHANDLE* handle) {
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  auto note = std::make_unique<Note>();
  note->db = db;
  STATUS status = LoadNote(*database, id, note.get());
  if (status != NOERROR) return status;
  return AddNote(std::move(note), handle);
}

// Brings the content of the objects the copy refers to into memory, so the
// copy keeps them whatever happens to the note it was made from.
[[nodiscard]] STATUS CopyStoredObjects(const Note& source, Note* copy) {
  // A source without a stored_id has no objects in the database to fetch.
  if (source.stored_id == 0) return NOERROR;
  Database* database = GetDatabase(source.db);
  for (const Item& item : source.items) {
    uint32_t object_id;
    // Objects the copy already holds are skipped, so one that two items refer to is read only
    // once.
    if (!ObjectIdOfItem(item, &object_id) || copy->pending_objects.count(object_id)) continue;
    // Tested only when an object has to be read: a note without such objects can be copied even if
    // its database handle no longer resolves.
    if (database == nullptr) return ERR_INVALID_HANDLE;
    auto bytes = std::make_shared<std::vector<uint8_t>>();
    // Read under the source's stored_id, as NoteDuplicate has already set the copy's to 0.
    STATUS status = ReadStoredObject(*database, source.stored_id, object_id, bytes.get());
    if (status == ERR_ATTACHMENT) continue;  // the source refers to nothing either
    if (status != NOERROR) return status;
    copy->pending_objects.emplace(object_id, std::move(bytes));
  }
  return NOERROR;
}

// The table of the note's direct responses; none when it has no response.
[[nodiscard]] STATUS GatherResponses(NOTEHANDLE handle) {
  Note* n = GetNote(handle);
  DHANDLE table = 0;
  STATUS status = NoteGetResponses(n->db, n->id, &table);
  if (status != NOERROR) return status;
  // An empty table is destroyed at once, so a responses value of 0 stands for no responses and
  // NoteClose has nothing to release.
  if (IdEntries(table) == 0) {
    IdDestroy(table);
    table = 0;
  }
  // From here on the note owns the table, and NoteClose destroys it.
  n->responses = table;
  return NOERROR;
}

}  // namespace

// The pointer is borrowed from the table and must not be used after the note is closed; null when
// the handle names no open note.
Note* GetNote(NOTEHANDLE note) { return Notes().Get(note); }

[[nodiscard]] STATUS AddNote(std::unique_ptr<Note> note, NOTEHANDLE* handle) {
  NOTEHANDLE h = Notes().Add(std::move(note));
  if (h == 0) return ERR_NO_MEMORY;
  *handle = h;
  return NOERROR;
}

}  // namespace store

using namespace store;

// Once the output pointer is checked, *note is 0 on every failure, also when the note itself was
// loaded and only its responses could not be gathered.
[[nodiscard]] STATUS NoteOpen(DBHANDLE db, NOTEID id, uint32_t flags, NOTEHANDLE* note) {
  if (note == nullptr) return ERR_BAD_ARGUMENT;
  *note = 0;
  if (id == 0) return ERR_NOTE_NOT_FOUND;
  // A special ID is first exchanged for the real note ID in this database, so the loaded note
  // never sees the special one.
  if (IsSpecialNoteID(id)) {
    STATUS status = DbGetSpecialNoteID(db, static_cast<uint16_t>(id), &id);
    if (status != NOERROR) return status;
  }
  STATUS status = OpenLoaded(db, id, note);
  if (status == NOERROR && (flags & OPEN_RESPONSE_IDTABLE)) status = GatherResponses(*note);
  // *note is set only if the note was opened, so this is the case where gathering the responses
  // failed; closing it here keeps the handle from leaking.
  if (status != NOERROR && *note) {
    NoteClose(*note);
    *note = 0;
  }
  return status;
}

[[nodiscard]] STATUS NoteIDFromUNID(DBHANDLE db, const UNIVERSALNOTEID* unid, NOTEID* id) {
  if (unid == nullptr || id == nullptr) return ERR_BAD_ARGUMENT;
  *id = 0;
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  Sql query(*database, "SELECT note_id FROM notes WHERE unid = ?1");
  int rc = query.Blob(1, unid, sizeof *unid).Step();
  // A UNID without a row is passed on as ERR_ITEM_NOT_FOUND here, while NoteOpenByUNID uses
  // ERR_NOTE_NOT_FOUND for the same case.
  if (rc != SQLITE_ROW) return RowStatus(rc, ERR_ITEM_NOT_FOUND);
  *id = static_cast<NOTEID>(query.ColumnInt(0));
  return NOERROR;
}

[[nodiscard]] STATUS NoteOpenByUNID(DBHANDLE db, const UNIVERSALNOTEID* unid, uint32_t flags,
                      NOTEHANDLE* note) {
  if (note == nullptr || unid == nullptr) return ERR_BAD_ARGUMENT;
  *note = 0;
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  NOTEID id;
  {
    // The inner block ends the query's life before OpenLoaded starts to read the note from the
    // same database.
    Sql query(*database, "SELECT note_id FROM notes WHERE unid = ?1");
    int rc = query.Blob(1, unid, sizeof *unid).Step();
    if (rc != SQLITE_ROW) return RowStatus(rc, ERR_NOTE_NOT_FOUND);
    id = static_cast<NOTEID>(query.ColumnInt(0));
  }
  STATUS status = OpenLoaded(db, id, note);
  if (status == NOERROR && (flags & OPEN_RESPONSE_IDTABLE)) status = GatherResponses(*note);
  if (status != NOERROR && *note) {
    NoteClose(*note);
    *note = 0;
  }
  return status;
}

// Makes the note in memory only: it gets a new originator ID, the document class and the current
// time as its creation time, and nothing here writes it to the database.
[[nodiscard]] STATUS NoteCreate(DBHANDLE db, NOTEHANDLE* note) {
  if (note == nullptr) return ERR_BAD_ARGUMENT;
  *note = 0;
  auto fresh = std::make_unique<Note>();
  STATUS status = DbNewOriginatorID(db, &fresh->oid);
  if (status != NOERROR) return status;
  fresh->db = db;
  fresh->note_class = NOTE_CLASS_DOCUMENT;
  TimeNow(&fresh->created);
  return AddNote(std::move(fresh), note);
}

[[nodiscard]] STATUS NoteDuplicate(NOTEHANDLE note, NOTEHANDLE* copy) {
  if (copy == nullptr) return ERR_BAD_ARGUMENT;
  *copy = 0;
  Note* source = GetNote(note);
  if (source == nullptr) return ERR_INVALID_HANDLE;
  auto duplicate = std::make_unique<Note>(*source);
  // The copy counts as not stored. Its objects can then no longer be found through a stored note,
  // which is why CopyStoredObjects must bring them into memory.
  duplicate->stored_id = 0;
  // The responses table belongs to the source. If both notes kept its handle, closing them would
  // destroy the table twice.
  duplicate->responses = 0;
  STATUS status = CopyStoredObjects(*source, duplicate.get());
  if (status != NOERROR) return status;
  return AddNote(std::move(duplicate), copy);
}

STATUS NoteClose(NOTEHANDLE note) {
  // Remove gives ownership back, so the note lives until the end of this function and its
  // responses handle can still be read below.
  std::unique_ptr<Note> closed = Notes().Remove(note);
  if (!closed) return ERR_INVALID_HANDLE;
  if (closed->responses) IdDestroy(closed->responses);
  return NOERROR;
}

bool NoteHandleValid(NOTEHANDLE note) { return GetNote(note) != nullptr; }

// Copies the raw bytes of the field, so `out` must have room for that field's own type.
// NOTE_RESPONSES yields the note's own table handle, which stays the note's to destroy.
[[nodiscard]] STATUS NoteGetHeader(NOTEHANDLE note, NoteHeaderField field, void* out) {
  Note* n = GetNote(note);
  if (n == nullptr) return ERR_INVALID_HANDLE;
  if (out == nullptr) return ERR_BAD_ARGUMENT;
  switch (field) {
    case NOTE_DB: std::memcpy(out, &n->db, sizeof n->db); break;
    case NOTE_ID: std::memcpy(out, &n->id, sizeof n->id); break;
    case NOTE_OID: std::memcpy(out, &n->oid, sizeof n->oid); break;
    case NOTE_CLASS: std::memcpy(out, &n->note_class, sizeof n->note_class); break;
    case NOTE_CREATED: std::memcpy(out, &n->created, sizeof n->created); break;
    case NOTE_MODIFIED: std::memcpy(out, &n->modified, sizeof n->modified); break;
    case NOTE_FLAGS: std::memcpy(out, &n->flags, sizeof n->flags); break;
    case NOTE_RESPONSES: std::memcpy(out, &n->responses, sizeof n->responses); break;
    default: return ERR_BAD_ARGUMENT;
  }
  return NOERROR;
}

// Changes the note in memory only. Setting NOTE_ID leaves stored_id alone, so CopyStoredObjects
// still reads the objects under the ID they were stored with.
[[nodiscard]] STATUS NoteSetHeader(NOTEHANDLE note, NoteHeaderField field, const void* value) {
  Note* n = GetNote(note);
  if (n == nullptr) return ERR_INVALID_HANDLE;
  if (value == nullptr) return ERR_BAD_ARGUMENT;
  switch (field) {
    case NOTE_ID: std::memcpy(&n->id, value, sizeof n->id); break;
    case NOTE_OID: std::memcpy(&n->oid, value, sizeof n->oid); break;
    case NOTE_CLASS: std::memcpy(&n->note_class, value, sizeof n->note_class); break;
    case NOTE_CREATED: std::memcpy(&n->created, value, sizeof n->created); break;
    case NOTE_MODIFIED: std::memcpy(&n->modified, value, sizeof n->modified); break;
    case NOTE_FLAGS: std::memcpy(&n->flags, value, sizeof n->flags); break;
    // NOTE_RESPONSES is refused here as well; replacing the handle would lose the table that
    // NoteClose has to destroy.
    default: return ERR_BAD_ARGUMENT;  // NOTE_DB is read only
  }
  return NOERROR;
}

[[nodiscard]] STATUS NoteIsSealed(NOTEHANDLE note, bool* sealed) {
  Note* n = GetNote(note);
  if (n == nullptr) return ERR_INVALID_HANDLE;
  if (sealed == nullptr) return ERR_BAD_ARGUMENT;
  *sealed = (n->flags & NOTE_FLAG_SEALED) != 0;
  return NOERROR;
}

[[nodiscard]] STATUS NoteDecrypt(NOTEHANDLE note, const char* /*key*/) {
  Note* n = GetNote(note);
  if (n == nullptr) return ERR_INVALID_HANDLE;
  n->flags &= static_cast<uint16_t>(~NOTE_FLAG_SEALED);
  return NOERROR;
}

}  // namespace plat
