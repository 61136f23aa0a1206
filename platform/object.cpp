// Database objects: allocate, write, read, size and free.
#include "platform/object.h"

#include <cstring>

#include "platform/memory.h"
#include "platform/status.h"
#include "platform/store_db.h"
#include "platform/store_dbobjects.h"
#include "platform/store_objects.h"

namespace plat {
namespace {

using namespace store;

// The largest object kept (one SQLite value), as for attachments.
constexpr uint32_t kMaxObjectSize = 1000000000;

// Where an object's bytes are: a stored row, or content of a note in memory.
struct FoundObject {
  ObjectRow row;
  // Set only when the bytes belong to a note in memory; size() and ObjectRead test it first and
  // use `row` when it is null.
  ObjectBytes pending;
  // FindWritable refuses a found object without this mark, which keeps attachment content
  // read-only here.
  bool allocated = false;  // made by ObjectAllocate (db_objects)
  // Class and privileges stay 0 unless the object came from db_objects, so ObjectGetSize reports 0
  // for attachment content.
  uint16_t note_class = 0;
  uint16_t privileges = 0;
  int64_t size() const { return pending ? static_cast<int64_t>(pending->size()) : row.size; }
};

// Any one row will do, since the rows under one ID hold the same bytes. An ID without a row ends
// the last lookup of FindObject, and so gives ERR_ATTACHMENT.
[[nodiscard]] STATUS FindAnyObjectRow(Database& db, uint32_t object_id, ObjectRow* row) {
  Sql query(db, "SELECT rowid, length(data) FROM objects WHERE object_id = ?1 LIMIT 1");
  int rc = query.Int(1, object_id).Step();
  if (rc != SQLITE_ROW) return RowStatus(rc, ERR_ATTACHMENT);
  *row = ObjectRow{"objects", query.ColumnInt(0), query.ColumnInt(1)};
  return NOERROR;
}

// Database objects first, then content added to notes in memory, then
// attachment content stored with notes (copies of one note carry the same
// bytes under one ID).
[[nodiscard]] STATUS FindObject(Database& db, uint32_t object_id, FoundObject* found) {
  Sql query(db, "SELECT length(data), class, privileges FROM db_objects WHERE object_id = ?1");
  int rc = query.Int(1, object_id).Step();
  if (rc == SQLITE_ROW) {
    // The object ID doubles as the row ID in db_objects, whereas the objects table has a rowid of
    // its own that must be selected.
    found->row = ObjectRow{"db_objects", object_id, query.ColumnInt(0)};
    found->allocated = true;
    found->note_class = static_cast<uint16_t>(query.ColumnInt(1));
    found->privileges = static_cast<uint16_t>(query.ColumnInt(2));
    return NOERROR;
  }
  // Only a finished query without a row means "not here"; a database error stops the search, so
  // that it is not reported as an unknown ID.
  if (rc != SQLITE_DONE) return SqlStatus(rc);
  found->pending = FindPendingObject(db.file_path, object_id);
  if (found->pending) return NOERROR;
  return FindAnyObjectRow(db, object_id, &found->row);
}

// Shared by ObjectWrite and ObjectFree. An ID found outside db_objects gives ERR_NOT_SUPPORTED,
// while an unknown ID keeps the status of the lookup. `*database` is usable only when the handle
// was valid.
[[nodiscard]] STATUS FindWritable(DBHANDLE db, uint32_t object_id, Database** database, FoundObject* found) {
  *database = GetDatabase(db);
  if (*database == nullptr) return ERR_INVALID_HANDLE;
  STATUS status = FindObject(**database, object_id, found);
  if (status != NOERROR) return status;
  return found->allocated ? NOERROR : ERR_NOT_SUPPORTED;
}

}  // namespace

[[nodiscard]] STATUS ObjectAllocate(DBHANDLE db, uint32_t size, uint16_t note_class, uint16_t privileges,
                      uint32_t* object_id) {
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  if (object_id == nullptr) return ERR_BAD_ARGUMENT;
  if (size > kMaxObjectSize) return ERR_NOT_SUPPORTED;
  // Taking the ID and inserting its row share one transaction, and Commit is reached only when
  // both succeeded.
  Transaction transaction(*database);
  if (transaction.status() != NOERROR) return transaction.status();
  uint32_t id = 0;
  STATUS status = AllocateObjectId(*database, &id);
  if (status == NOERROR) {
    // The NULL note_id marks an object that belongs to no note yet. zeroblob makes the zero bytes
    // inside SQLite, so no buffer of `size` bytes is built here.
    Sql insert(*database,
               "INSERT INTO db_objects(object_id, note_id, class, privileges, data) "
               "VALUES (?1, NULL, ?2, ?3, zeroblob(?4))");
    status = insert.Int(1, id).Int(2, note_class).Int(3, privileges).Int(4, size).Run();
  }
  if (status == NOERROR) status = transaction.Commit();
  // The caller's variable is written only after the commit, so a failed call leaves it unchanged.
  if (status == NOERROR) *object_id = id;
  return status;
}

[[nodiscard]] STATUS ObjectWrite(DBHANDLE db, uint32_t object_id, uint32_t offset, const void* data,
                   uint32_t length) {
  if (data == nullptr && length != 0) return ERR_BAD_ARGUMENT;
  Database* database;
  FoundObject found;
  STATUS status = FindWritable(db, object_id, &database, &found);
  if (status != NOERROR) return status;
  // Blob writes cannot grow a value, so the range must fit the allocated size. The sum is taken in
  // 64 bits: offset 0xFFFFFFFF with length 2 would wrap to 1 in 32 bits and pass.
  if (uint64_t{offset} + length > static_cast<uint64_t>(found.size())) return ERR_BAD_ARGUMENT;
  if (length == 0) return NOERROR;
  sqlite3_blob* blob = nullptr;
  // Incremental blob access changes just the given range in place, without loading or rewriting
  // the whole value in memory. The flag 1 opens it for writing.
  int rc = sqlite3_blob_open(database->conn, "main", "db_objects", "data", object_id, 1, &blob);
  if (rc == SQLITE_OK)
    rc = sqlite3_blob_write(blob, data, static_cast<int>(length), static_cast<int>(offset));
  // Closing is needed after a failed write too, and does nothing for a null blob. Its result
  // counts because closing can report a failed commit; an earlier error takes precedence.
  int close_rc = sqlite3_blob_close(blob);
  return SqlStatus(rc != SQLITE_OK ? rc : close_rc);
}

[[nodiscard]] STATUS ObjectRead(DBHANDLE db, uint32_t object_id, uint32_t offset, uint32_t length,
                  DHANDLE* block) {
  if (block == nullptr) return ERR_BAD_ARGUMENT;
  *block = 0;
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  FoundObject found;
  STATUS status = FindObject(*database, object_id, &found);
  if (status != NOERROR) return status;
  const int64_t size = found.size();
  // Must come before the subtraction below, which would otherwise go negative. An offset equal to
  // the size passes and leaves 0 bytes to read.
  if (offset > size) return ERR_BAD_ARGUMENT;
  // With size 10 and offset 4, reading to the end becomes a length of 6.
  if (length == kObjectReadToEnd) length = static_cast<uint32_t>(size - offset);
  if (int64_t{offset} + length > size) return ERR_BAD_ARGUMENT;
  DHANDLE h = 0;
  status = MemAlloc(length, &h);
  if (status != NOERROR) return status;
  void* out = MemLock(h);
  if (found.pending)
    std::memcpy(out, found.pending->data() + offset, length);
  else
    status = ReadObjectRange(*database, found.row, offset, length, out);
  MemUnlock(h);
  // The block is handed over only once it is filled; after a failed read it is freed here and
  // `*block` stays 0.
  if (status != NOERROR) {
    MemFree(h);
    return status;
  }
  *block = h;
  return NOERROR;
}

[[nodiscard]] STATUS ObjectGetSize(DBHANDLE db, uint32_t object_id, uint16_t /*object_type*/, uint32_t* size,
                     uint16_t* note_class, uint16_t* privileges) {
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  FoundObject found;
  STATUS status = FindObject(*database, object_id, &found);
  if (status != NOERROR) return status;
  if (size) *size = static_cast<uint32_t>(found.size());
  if (note_class) *note_class = found.note_class;
  if (privileges) *privileges = found.privileges;
  return NOERROR;
}

[[nodiscard]] STATUS ObjectFree(DBHANDLE db, uint32_t object_id) {
  Database* database;
  FoundObject found;
  STATUS status = FindWritable(db, object_id, &database, &found);
  if (status != NOERROR) return status;
  Sql remove(*database, "DELETE FROM db_objects WHERE object_id = ?1");
  return remove.Int(1, object_id).Run();
}

}  // namespace plat
