/*
 * Keeps the content of objects that notes refer to, and reads it back whole, by range or in
 * pieces. Reads start from an ObjectRow and fetch the bytes through SQLite's incremental blob
 * calls. On a write, the set of object IDs named by the note's items steers the steps: content is
 * stored or copied, then database objects are adopted, then rows outside the set are deleted. No
 * step opens a transaction, so the caller must hold one and roll back on an error.
 */
#include "platform/store_objects.h"

#include <set>

#include "platform/status.h"
#include "platform/note_internal.h"
#include "platform/store_db.h"
#include "platform/store_dbobjects.h"

namespace plat::store {
namespace {

std::set<uint32_t> ReferencedObjects(const Note& note) {
  std::set<uint32_t> ids;
  for (const Item& item : note.items) {
    uint32_t object_id;
    if (ObjectIdOfItem(item, &object_id)) ids.insert(object_id);
  }
  return ids;
}

// When `from` has no such row the SELECT yields nothing and the call still succeeds, which leaves
// the ID to the adoption step.
[[nodiscard]] STATUS CarryOver(Database& db, NOTEID from, NOTEID to, uint32_t object_id) {
  Sql copy(db,
           "INSERT OR REPLACE INTO objects(note_id, object_id, data) "
           "SELECT ?1, object_id, data FROM objects WHERE note_id = ?2 AND object_id = ?3");
  return copy.Int(1, to).Int(2, from).Int(3, object_id).Run();
}

[[nodiscard]] STATUS StoreBytes(Database& db, NOTEID id, uint32_t object_id, const std::vector<uint8_t>& bytes) {
  Sql insert(db, "INSERT OR REPLACE INTO objects(note_id, object_id, data) VALUES (?1, ?2, ?3)");
  return insert.Int(1, id).Int(2, object_id).Blob(3, bytes.data(), bytes.size()).Run();
}

[[nodiscard]] STATUS DropUnreferenced(Database& db, NOTEID id, const std::set<uint32_t>& keep) {
  std::vector<int64_t> drop;
  {
    // The IDs are gathered before the first delete, so no row is removed from the table while this
    // SELECT is still stepping through it.
    Sql query(db, "SELECT object_id FROM objects WHERE note_id = ?1");
    query.Int(1, id);
    int rc;
    while ((rc = query.Step()) == SQLITE_ROW)
      if (!keep.count(static_cast<uint32_t>(query.ColumnInt(0)))) drop.push_back(query.ColumnInt(0));
    if (rc != SQLITE_DONE) return SqlStatus(rc);
  }
  for (int64_t object_id : drop) {
    Sql remove(db, "DELETE FROM objects WHERE note_id = ?1 AND object_id = ?2");
    STATUS status = remove.Int(1, id).Int(2, object_id).Run();
    if (status != NOERROR) return status;
  }
  return NOERROR;
}

}  // namespace

[[nodiscard]] STATUS FindObjectRow(Database& db, NOTEID note_id, uint32_t object_id, ObjectRow* row) {
  if (note_id != 0) {
    Sql query(db, "SELECT rowid, length(data) FROM objects WHERE note_id = ?1 AND object_id = ?2");
    int rc = query.Int(1, note_id).Int(2, object_id).Step();
    if (rc == SQLITE_ROW) {
      *row = ObjectRow{"objects", query.ColumnInt(0), query.ColumnInt(1)};
      return NOERROR;
    }
    // Only a plain miss goes on to db_objects; a failed read must not pass for "the note has no
    // copy".
    if (rc != SQLITE_DONE) return SqlStatus(rc);
  }
  int64_t size = 0;
  STATUS status = FindDatabaseObject(db, object_id, &size);
  // object_id is the INTEGER PRIMARY KEY of db_objects and so is its rowid; objects has a
  // two-column key, so its rowid had to be selected.
  if (status == NOERROR) *row = ObjectRow{"db_objects", object_id, size};
  return status;
}

[[nodiscard]] STATUS ReadObjectRange(Database& db, const ObjectRow& row, int64_t offset, uint32_t length,
                       void* out) {
  // With a size of 10 and offset 8, length 2 ends at 10 and passes, while length 3 ends at 11 and
  // is refused. The INT32_MAX bound is there because the blob call takes int offsets.
  if (offset < 0 || offset + length > row.size || offset + length > INT32_MAX) return ERR_BAD_ARGUMENT;
  if (length == 0) return NOERROR;
  sqlite3_blob* blob = nullptr;
  int rc = sqlite3_blob_open(db.conn, "main", row.table, "data", row.rowid, 0, &blob);
  if (rc == SQLITE_OK) rc = sqlite3_blob_read(blob, out, static_cast<int>(length), static_cast<int>(offset));
  sqlite3_blob_close(blob);
  return SqlStatus(rc);
}

[[nodiscard]] STATUS ReadStoredObject(Database& db, NOTEID note_id, uint32_t object_id,
                        std::vector<uint8_t>* out) {
  ObjectRow row;
  STATUS status = FindObjectRow(db, note_id, object_id, &row);
  if (status != NOERROR) return status;
  out->resize(static_cast<size_t>(row.size));
  return ReadObjectRange(db, row, 0, static_cast<uint32_t>(row.size), out->data());
}

[[nodiscard]] STATUS StreamStoredObject(Database& db, NOTEID note_id, uint32_t object_id, uint64_t expected_size,
                          uint32_t piece_size, ObjectPieceFn piece, void* ctx) {
  ObjectRow row;
  STATUS status = FindObjectRow(db, note_id, object_id, &row);
  if (status != NOERROR) return status;
  const int64_t size = row.size;
  if (static_cast<uint64_t>(size) != expected_size) return ERR_CORRUPT_VALUE;
  sqlite3_blob* blob = nullptr;
  int rc = sqlite3_blob_open(db.conn, "main", row.table, "data", row.rowid, 0, &blob);
  if (rc != SQLITE_OK) {
    sqlite3_blob_close(blob);
    return SqlStatus(rc);
  }
  // One buffer serves all pieces, so `piece` must copy what it wants to keep. An object of 10
  // bytes with piece_size 4 arrives as 4, 4 and 2; an empty one causes no call.
  std::vector<uint8_t> buffer(piece_size);
  for (int64_t offset = 0; offset < size && status == NOERROR;) {
    int n = static_cast<int>(std::min<int64_t>(piece_size, size - offset));
    rc = sqlite3_blob_read(blob, buffer.data(), n, static_cast<int>(offset));
    if (rc != SQLITE_OK) {
      status = SqlStatus(rc);
      break;
    }
    status = piece(ctx, buffer.data(), static_cast<uint32_t>(n));
    offset += n;
  }
  sqlite3_blob_close(blob);
  return status;
}

[[nodiscard]] STATUS StoreNoteObjects(Database& db, const Note& note, NOTEID id) {
  std::set<uint32_t> referenced = ReferencedObjects(note);
  // Pending content wins over stored content. Without it, a note read as 8 and stored as 12 gets a
  // copy of 8's row, while a note stored under its own ID keeps the row it has.
  for (uint32_t object_id : referenced) {
    auto pending = note.pending_objects.find(object_id);
    STATUS status = NOERROR;
    if (pending != note.pending_objects.end())
      status = StoreBytes(db, id, object_id, *pending->second);
    else if (note.stored_id != 0 && note.stored_id != id)
      status = CarryOver(db, note.stored_id, id, object_id);
    if (status != NOERROR) return status;
  }
  // Adoption must follow the loop: it skips IDs that already have a row in objects for this note,
  // and those rows are written above.
  STATUS status = AdoptDatabaseObjects(db, id, referenced);
  return status == NOERROR ? DropUnreferenced(db, id, referenced) : status;
}

}  // namespace plat::store
