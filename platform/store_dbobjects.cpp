// The database-wide object table, object IDs, and content of notes in memory
// that is found by object ID.
#include "platform/store_dbobjects.h"

#include <map>
#include <mutex>
#include <utility>

#include "platform/status.h"
#include "platform/store_db.h"

namespace plat::store {
namespace {

// db_objects(object_id, note_id, class, privileges, data): objects made by
// ObjectAllocate; note_id is the note that adopted the object, NULL before.
constexpr const char* kObjectTables = R"sql(
CREATE TABLE IF NOT EXISTS db_objects(
    object_id INTEGER PRIMARY KEY,
    note_id INTEGER REFERENCES notes(note_id) ON DELETE CASCADE,
    class INTEGER NOT NULL, privileges INTEGER NOT NULL, data BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS db_objects_note ON db_objects(note_id);
INSERT OR IGNORE INTO meta(key, value)
    SELECT 'last_object_id', max(coalesce((SELECT max(object_id) FROM objects), 0),
                                 coalesce((SELECT max(object_id) FROM db_objects), 0));
)sql";

struct PendingKey {
  std::string file;
  uint32_t id;
  bool operator<(const PendingKey& other) const {
    return id != other.id ? id < other.id : file < other.file;
  }
};

std::mutex pending_mutex;
std::map<PendingKey, std::weak_ptr<const std::vector<uint8_t>>>& Pending() {
  static std::map<PendingKey, std::weak_ptr<const std::vector<uint8_t>>> pending;
  return pending;
}

bool HasNoteCopy(Database& db, NOTEID id, uint32_t object_id, STATUS* status) {
  Sql query(db, "SELECT 1 FROM objects WHERE note_id = ?1 AND object_id = ?2");
  int rc = query.Int(1, id).Int(2, object_id).Step();
  *status = RowStatus(rc, NOERROR);
  return rc == SQLITE_ROW;
}

[[nodiscard]] STATUS AdoptOne(Database& db, NOTEID id, uint32_t object_id) {
  STATUS status;
  if (HasNoteCopy(db, id, object_id, &status) || status != NOERROR) return status;
  Sql adopt(db, "UPDATE db_objects SET note_id = ?1 WHERE object_id = ?2 AND note_id IS NULL");
  status = adopt.Int(1, id).Int(2, object_id).Run();
  if (status != NOERROR) return status;
  // Held by another note already (this note is a copy of it): the note gets
  // a copy of its own, so each can drop its object without the other.
  Sql copy(db,
           "INSERT INTO objects(note_id, object_id, data) SELECT ?1, object_id, data "
           "FROM db_objects WHERE object_id = ?2 AND note_id IS NOT NULL AND note_id <> ?1");
  return copy.Int(1, id).Int(2, object_id).Run();
}

}  // namespace

[[nodiscard]] STATUS AddObjectTables(sqlite3* conn) {
  // Only a file without them is written to, so an open takes no write lock.
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(conn, "SELECT 1 FROM meta WHERE key = 'last_object_id'", -1,
                              &statement, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  sqlite3_finalize(statement);
  if (rc == SQLITE_ROW) return NOERROR;
  if (rc != SQLITE_DONE) return SqlStatus(rc);
  STATUS status = SqlExec(conn, "BEGIN IMMEDIATE");
  if (status == NOERROR) status = SqlExec(conn, kObjectTables);
  if (status == NOERROR) return SqlExec(conn, "COMMIT");
  // rollback after a failure: the first failure is what is answered
  (void)SqlExec(conn, "ROLLBACK");
  return status;
}

[[nodiscard]] STATUS AllocateObjectId(Database& db, uint32_t* object_id) {
  Sql next(db,
           "UPDATE meta SET value = value + 1 WHERE key = 'last_object_id' AND value < 4294967295 "
           "RETURNING value");
  int rc = next.Step();
  if (rc == SQLITE_DONE) return ERR_NO_MEMORY;  // every ID has been given out
  if (rc != SQLITE_ROW) return SqlStatus(rc);
  *object_id = static_cast<uint32_t>(next.ColumnInt(0));
  return NOERROR;
}

[[nodiscard]] STATUS FindDatabaseObject(Database& db, uint32_t object_id, int64_t* size) {
  Sql query(db, "SELECT length(data) FROM db_objects WHERE object_id = ?1");
  int rc = query.Int(1, object_id).Step();
  if (rc != SQLITE_ROW) return RowStatus(rc, ERR_ATTACHMENT);
  *size = query.ColumnInt(0);
  return NOERROR;
}

void RememberPendingObject(const std::string& file_path, uint32_t object_id,
                           const ObjectBytes& content) {
  std::lock_guard<std::mutex> lock(pending_mutex);
  auto& pending = Pending();
  for (auto it = pending.begin(); it != pending.end();)  // forget what notes dropped
    it = it->second.expired() ? pending.erase(it) : std::next(it);
  pending[PendingKey{file_path, object_id}] = content;
}

ObjectBytes FindPendingObject(const std::string& file_path, uint32_t object_id) {
  std::lock_guard<std::mutex> lock(pending_mutex);
  auto found = Pending().find(PendingKey{file_path, object_id});
  return found == Pending().end() ? nullptr : found->second.lock();
}

[[nodiscard]] STATUS AdoptDatabaseObjects(Database& db, NOTEID id, const std::set<uint32_t>& referenced) {
  for (uint32_t object_id : referenced) {
    STATUS status = AdoptOne(db, id, object_id);
    if (status != NOERROR) return status;
  }
  std::vector<int64_t> drop;
  {
    Sql query(db, "SELECT object_id FROM db_objects WHERE note_id = ?1");
    query.Int(1, id);
    int rc;
    while ((rc = query.Step()) == SQLITE_ROW)
      if (!referenced.count(static_cast<uint32_t>(query.ColumnInt(0)))) drop.push_back(query.ColumnInt(0));
    if (rc != SQLITE_DONE) return SqlStatus(rc);
  }
  for (int64_t object_id : drop) {
    Sql remove(db, "DELETE FROM db_objects WHERE object_id = ?1");
    STATUS status = remove.Int(1, object_id).Run();
    if (status != NOERROR) return status;
  }
  return NOERROR;
}

}  // namespace plat::store
