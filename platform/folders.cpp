// Folders: views whose documents are filed by hand (folder_docs).
#include <cstring>
#include <vector>

#include "platform/idtable.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/status.h"
#include "platform/store_db.h"
#include "platform/view.h"

namespace plat {
namespace {

using namespace store;

// The folder note must be a view note whose "$Flags" holds "F".
[[nodiscard]] STATUS CheckFolder(DBHANDLE db, NOTEID folder) {
  NOTEHANDLE note = 0;
  STATUS status = NoteOpen(db, folder, OPEN_DEFAULT, &note);
  if (status != NOERROR) return status;
  uint16_t note_class = 0;
  // a note without a class keeps 0 and is not taken as a folder
  (void)NoteGetHeader(note, NOTE_CLASS, &note_class);
  char flags[64] = {};
  ItemGetText(note, "$Flags", flags, sizeof flags);
  // Closed before the verdict, so that neither outcome leaves the note open.
  NoteClose(note);
  // The masked class must equal the view class exactly; a note with a further class bit inside the
  // mask is refused. The flag test is case-sensitive, so "f" does not make a folder.
  const bool is_folder = (note_class & NOTE_CLASS_ALL) == NOTE_CLASS_VIEW && std::strchr(flags, 'F');
  return is_folder ? NOERROR : ERR_BAD_ARGUMENT;
}

// The first scan call starts the table; each later one goes on from the id the call before it left
// in the variable.
std::vector<NOTEID> IdsOf(DHANDLE table) {
  std::vector<NOTEID> ids;
  NOTEID id = 0;
  for (bool first = true; IdScan(table, first, &id); first = false) ids.push_back(id);
  return ids;
}

[[nodiscard]] STATUS IsDocument(Database& db, NOTEID id) {
  Sql query(db, "SELECT class, flags FROM notes WHERE note_id = ?1");
  int rc = query.Int(1, id).Step();
  if (rc != SQLITE_ROW) return RowStatus(rc, ERR_NOTE_NOT_FOUND);
  // Profile documents cannot be filed: they get the same status as an id that is not in the
  // database.
  const bool document = (query.ColumnInt(0) & NOTE_CLASS_DOCUMENT) && !(query.ColumnInt(1) & NOTE_FLAG_PROFILE);
  return document ? NOERROR : ERR_NOTE_NOT_FOUND;
}

// Shared by adding and removing. The folder is checked and the ids are copied out before the
// transaction begins, and a failure at any id returns without reaching Commit.
[[nodiscard]] STATUS ChangeFolder(DBHANDLE db, NOTEID folder, DHANDLE table, bool add) {
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  STATUS status = CheckFolder(db, folder);
  if (status != NOERROR) return status;
  const std::vector<NOTEID> ids = IdsOf(table);
  Transaction transaction(*database);
  if ((status = transaction.status()) != NOERROR) return status;
  for (NOTEID id : ids) {
    // Only adding looks at the note. Removing skips the test, so an entry can still be taken out
    // when its note no longer exists.
    if (add && (status = IsDocument(*database, id)) != NOERROR) return status;
    // OR IGNORE passes over a row that would break a unique key instead of failing the whole call.
    Sql change(*database, add ? "INSERT OR IGNORE INTO folder_docs(folder_id, note_id) VALUES (?1, ?2)"
                              : "DELETE FROM folder_docs WHERE folder_id = ?1 AND note_id = ?2");
    if ((status = change.Int(1, folder).Int(2, id).Run()) != NOERROR) return status;
  }
  return transaction.Commit();
}

}  // namespace

[[nodiscard]] STATUS FolderDocAdd(DBHANDLE db, NOTEID folder_note_id, DHANDLE id_table) {
  return ChangeFolder(db, folder_note_id, id_table, true);
}

[[nodiscard]] STATUS FolderDocRemove(DBHANDLE db, NOTEID folder_note_id, DHANDLE id_table) {
  return ChangeFolder(db, folder_note_id, id_table, false);
}

[[nodiscard]] STATUS FolderDocCount(DBHANDLE db, NOTEID folder_note_id, uint32_t* count) {
  // Past this test the count is set to 0 first, so later failures leave 0 there.
  if (count == nullptr) return ERR_BAD_ARGUMENT;
  *count = 0;
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  STATUS status = CheckFolder(db, folder_note_id);
  if (status != NOERROR) return status;
  Sql query(*database, "SELECT count(*) FROM folder_docs WHERE folder_id = ?1");
  int rc = query.Int(1, folder_note_id).Step();
  // count(*) yields one row even for an empty folder, with 0 in it, so a missing row is an error
  // and not an empty result.
  if (rc != SQLITE_ROW) return RowStatus(rc, ERR_CORRUPT_DATABASE);
  *count = static_cast<uint32_t>(query.ColumnInt(0));
  return NOERROR;
}

}  // namespace plat
