// Response references: each response's parent UNID in the refs table.
#include "platform/store_refs.h"

#include <cstring>

#include "platform/idtable.h"
#include "platform/note.h"
#include "platform/note_internal.h"
#include "platform/status.h"
#include "platform/store_db.h"

namespace plat {
namespace store {

// The first "$REF" item of the right type decides: if it is too short or its count is 0, the
// answer is false and later items are not tried. `parent` is written only on true.
bool ParentOfNote(const Note& note, UNIVERSALNOTEID* parent) {
  for (const Item& item : note.items) {
    if (!SameName(item.name, "$REF") || item.type() != TYPE_NOTEREF_LIST) continue;
    // type word, 16-bit count, then the UNIDs
    if (item.value.size() < 2 + 2 + sizeof *parent) return false;
    // The count is stored low byte first: bytes 02 01 make 0x0102, which is 258. It serves only to
    // rule out an empty list, as just the first UNID is copied.
    const uint16_t count = static_cast<uint16_t>(item.value[2] | (item.value[3] << 8));
    if (count == 0) return false;
    std::memcpy(parent, item.value.data() + 4, sizeof *parent);
    return true;
  }
  return false;
}

[[nodiscard]] STATUS StoreNoteRefs(Database& db, const Note& note, NOTEID id) {
  UNIVERSALNOTEID parent;
  if (!ParentOfNote(note, &parent)) {
    // The note may have been a response when last stored, and a row left behind would keep listing
    // it under its old parent.
    Sql forget(db, "DELETE FROM refs WHERE note_id = ?1");
    return forget.Int(1, id).Run();
  }
  Sql record(db, "INSERT OR REPLACE INTO refs(note_id, parent) VALUES (?1, ?2)");
  return record.Int(1, id).Blob(2, &parent, sizeof parent).Run();
}

// Appends to `ids` without clearing it, and rows read before a failure stay in it.
[[nodiscard]] STATUS ResponsesOf(Database& db, const UNIVERSALNOTEID& parent, std::vector<NOTEID>* ids) {
  Sql query(db, "SELECT note_id FROM refs WHERE parent = ?1 ORDER BY note_id");
  query.Blob(1, &parent, sizeof parent);
  int rc;
  while ((rc = query.Step()) == SQLITE_ROW) ids->push_back(static_cast<NOTEID>(query.ColumnInt(0)));
  return RowStatus(rc, NOERROR);
}

}  // namespace store

using namespace store;

[[nodiscard]] STATUS NoteGetResponses(DBHANDLE db, NOTEID parent_id, DHANDLE* table) {
  if (table == nullptr) return ERR_BAD_ARGUMENT;
  *table = 0;
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  UNIVERSALNOTEID parent;
  {
    Sql query(*database, "SELECT unid FROM notes WHERE note_id = ?1");
    int rc = query.Int(1, parent_id).Step();
    if (rc == SQLITE_DONE) return MissingNoteStatus(*database, parent_id);
    if (rc != SQLITE_ROW) return SqlStatus(rc);
    if (!ColumnStruct(query, 0, &parent, sizeof parent)) return ERR_CORRUPT_DATABASE;
  }
  std::vector<NOTEID> ids;
  STATUS status = ResponsesOf(*database, parent, &ids);
  if (status != NOERROR) return status;
  // The new table stays local until every ID is in, so on failure it is destroyed here and the
  // caller sees 0. On success the caller gets the handle, and a note without responses yields an
  // empty table, not an error.
  DHANDLE made = 0;
  if ((status = IdCreate(&made)) != NOERROR) return status;
  for (NOTEID id : ids) {
    if ((status = IdInsert(made, id)) != NOERROR) {
      IdDestroy(made);
      return status;
    }
  }
  *table = made;
  return NOERROR;
}

}  // namespace plat
