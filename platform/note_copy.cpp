// Copying a note into another database.
#include <cstring>

#include "platform/database.h"
#include "platform/note.h"
#include "platform/note_internal.h"
#include "platform/status.h"
#include "platform/store_db.h"

namespace plat {
namespace {

using namespace store;

// The given IDs must be those of the database (nullptr: not checked).
[[nodiscard]] STATUS CheckIds(DBHANDLE db, const TIMEDATE* db_id, const TIMEDATE* replica_id) {
  // With no ID to compare, this returns before the database's info is read.
  if (db_id == nullptr && replica_id == nullptr) return NOERROR;
  DbInfo info{};
  STATUS status = DbGetInfo(db, &info);
  if (status != NOERROR) return status;
  if (db_id && std::memcmp(db_id, &info.database_id, sizeof info.database_id) != 0) return ERR_BAD_ARGUMENT;
  if (replica_id && std::memcmp(replica_id, &info.replica_id, sizeof info.replica_id) != 0)
    return ERR_BAD_ARGUMENT;
  return NOERROR;
}

// The note of this UNID in the database, 0 when none.
[[nodiscard]] STATUS NoteOfUnid(DBHANDLE db, const ORIGINATORID& oid, NOTEID* id) {
  *id = 0;
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  Sql query(*database, "SELECT note_id FROM notes WHERE unid = ?1");
  // Only the leading 16 bytes of the OID, its UNID, are bound. The sequence and its time can
  // differ between two copies of a note, so they must not take part in the match.
  const int rc = query.Blob(1, &oid, sizeof(UNIVERSALNOTEID)).Step();
  if (rc == SQLITE_ROW) *id = static_cast<NOTEID>(query.ColumnInt(0));
  return RowStatus(rc, NOERROR);
}

}  // namespace

[[nodiscard]] STATUS DbCopyNote(DBHANDLE source, const TIMEDATE* source_db_id, const TIMEDATE* source_replica_id,
                  NOTEID id, DBHANDLE destination, const TIMEDATE* destination_db_id,
                  const TIMEDATE* destination_replica_id, NOTEID* new_id, uint16_t* new_class) {
  if (new_id) *new_id = 0;
  if (new_class) *new_class = 0;
  if (GetDatabase(destination) == nullptr) return ERR_INVALID_HANDLE;
  STATUS status = CheckIds(source, source_db_id, source_replica_id);
  if (status == NOERROR) status = CheckIds(destination, destination_db_id, destination_replica_id);
  if (status != NOERROR) return status;
  NOTEHANDLE original = 0, copy = 0;
  if ((status = NoteOpen(source, id, OPEN_DEFAULT, &original)) != NOERROR) return status;
  // The copy carries its attachments' content in memory (NoteDuplicate).
  status = NoteDuplicate(original, &copy);
  // Closed before the status is looked at, so the original is released whether or not the
  // duplicate was made.
  NoteClose(original);
  if (status != NOERROR) return status;
  Note* n = GetNote(copy);
  NOTEID existing = 0;
  status = NoteOfUnid(destination, n->oid, &existing);
  if (status == NOERROR) {
    n->db = destination;
    // With 0 here NoteUpdate allocates a new ID; otherwise it overwrites the destination note of
    // that ID. Either way it advances the sequence, so a source note at sequence 5 is stored here
    // as 6.
    n->id = existing;
    status = NoteUpdate(copy, 0);
  }
  if (status == NOERROR) {
    // The ID is read after NoteUpdate, which sets it for a new note, and before NoteClose, since n
    // points to the note behind the copy's handle.
    if (new_id) *new_id = n->id;
    if (new_class) *new_class = n->note_class;
  }
  NoteClose(copy);
  return status;
}

}  // namespace plat
