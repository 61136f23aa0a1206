// Reading notes from their database and writing them back.
#include <cstring>
#include <string_view>

#include "platform/alloc_hook.h"
#include "platform/note.h"
#include "platform/note_internal.h"
#include "platform/status.h"
#include "platform/ft_index.h"
#include "platform/store_db.h"
#include "platform/store_objects.h"
#include "platform/store_refs.h"
#include "platform/store_testing.h"
#include "platform/store_random.h"
#include "platform/timedate.h"

namespace plat {
namespace store {
namespace {

// Note IDs go up by 4, as the platform's IDs do; they are never reused.
constexpr int64_t kNoteIdStep = 4;
// The largest multiple of 4 below 0x80000000, so no stored note can get the ID that marks a view
// category.
constexpr int64_t kMaxNoteId = 0x7FFFFFFC;

UpdateStepHook update_hook = nullptr;
void* update_hook_ctx = nullptr;

// WriteNote calls this with 0 after the note row, and WriteItems with 1, 2 and so on after each
// item. A status other than NOERROR ends the update there, before its commit.
[[nodiscard]] STATUS ReachedStep(uint32_t step) {
  if (update_hook == nullptr) return NOERROR;
  return update_hook(update_hook_ctx, step);
}

// Takes the next ID from the counter in the meta table. It runs inside the update's transaction,
// so the advanced counter and the note that uses it are committed together.
[[nodiscard]] STATUS AllocateNoteId(Database& db, NOTEID* id) {
  int64_t last;
  {
    Sql query(db, "SELECT value FROM meta WHERE key = 'last_note_id'");
    int rc = query.Step();
    if (rc != SQLITE_ROW) return RowStatus(rc, ERR_CORRUPT_DATABASE);
    last = query.ColumnInt(0);
  }
  // Stopping at kMaxNoteId keeps the result in range: the highest value let through, 0x7FFFFFFB,
  // gives 0x7FFFFFFC.
  if (last < 0 || last >= kMaxNoteId) return ERR_CORRUPT_DATABASE;
  // Rounds up to the next multiple of 4, always past the last ID: 12 gives 16, and a counter at 10
  // gives 12.
  int64_t next = (last / kNoteIdStep + 1) * kNoteIdStep;
  // Jumps over the IDs that name special notes: after 0x7FFC comes 0x8000, which becomes 0x10000,
  // again a multiple of 4.
  if (next >= NOTE_ID_SPECIAL_FIRST && next <= NOTE_ID_SPECIAL_LAST) next = NOTE_ID_SPECIAL_LAST + 1;
  Sql update(db, "UPDATE meta SET value = ?1 WHERE key = 'last_note_id'");
  STATUS status = update.Int(1, next).Run();
  if (status == NOERROR) *id = static_cast<NOTEID>(next);
  return status;
}

[[nodiscard]] STATUS WriteNoteRow(Database& db, const Note& note, NOTEID id, bool is_new,
                    const ORIGINATORID& oid, const TIMEDATE& modified) {
  // Both statements number their parameters alike, so the one chain of bindings below serves
  // either. The OID and modified time come as arguments because the note in memory keeps its old
  // ones until the commit.
  Sql write(db, is_new ? "INSERT INTO notes(note_id, unid, oid, class, flags, created, modified) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)"
                       : "UPDATE notes SET unid = ?2, oid = ?3, class = ?4, flags = ?5, "
                         "created = ?6, modified = ?7 WHERE note_id = ?1");
  write.Int(1, id)
      .Blob(2, &oid, sizeof(UNIVERSALNOTEID))
      .Blob(3, &oid, sizeof oid)
      .Int(4, note.note_class)
      .Int(5, note.flags)
      .Blob(6, &note.created, sizeof note.created)
      .Blob(7, &modified, sizeof modified);
  return write.Run();
}

// Whether the stored row of the note's item `seq` holds this item already.
// The value is compared only when its length agrees (SQLite reads a column
// when it is asked for).
bool StoredRowMatches(Database& db, NOTEID id, uint32_t seq, const Item& item) {
  Sql row(db, "SELECT name, type, flags, length(value), value FROM items WHERE note_id = ?1 AND seq = ?2");
  // A missing row and a failed read both count as different; WriteItems then replaces the row, and
  // a lasting database error shows up there.
  if (row.Int(1, id).Int(2, seq).Step() != SQLITE_ROW) return false;
  // In memory the value starts with its two-byte type word, which the table keeps in a column of
  // its own: 7 bytes here are 5 in the row. An item must therefore hold at least those two bytes,
  // or the subtraction wraps around.
  const size_t length = item.value.size() - 2;
  if (row.ColumnBytes(0) != std::string_view(item.name) || row.ColumnInt(1) != item.type() ||
      row.ColumnInt(2) != item.flags || row.ColumnInt(3) != static_cast<int64_t>(length))
    return false;
  const std::string_view stored = row.ColumnBytes(4);
  // An empty value skips memcmp, as the pointer to an empty column may be null.
  return stored.size() == length && (length == 0 || std::memcmp(stored.data(), item.value.data() + 2, length) == 0);
}

[[nodiscard]] STATUS InsertItemRow(Database& db, NOTEID id, uint32_t seq, const Item& item) {
  if (!AllocationAllowed()) return ERR_NO_MEMORY;  // the row's value is a new allocation of the store
  Sql insert(db,
             "INSERT INTO items(note_id, seq, name, type, flags, value) "
             "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  insert.Int(1, id).Int(2, seq).Text(3, item.name).Int(4, item.type()).Int(5, item.flags);
  return insert.Blob(6, item.value.data() + 2, item.value.size() - 2).Run();
}

// Rewrites only the item rows that changed: a row whose item is the same
// (name, type, flags and value at the same place) stays as it is; a changed
// one is replaced; rows past the note's last item go.
[[nodiscard]] STATUS WriteItems(Database& db, const Note& note, NOTEID id, bool is_new) {
  uint32_t seq = 0;
  for (const Item& item : note.items) {
    STATUS status = NOERROR;
    if (is_new) {
      status = InsertItemRow(db, id, seq, item);
    } else if (!StoredRowMatches(db, id, seq, item)) {
      // Deleting a row that does not exist is no error, so this path also adds items past the end
      // of the stored note.
      Sql clear(db, "DELETE FROM items WHERE note_id = ?1 AND seq = ?2");
      status = clear.Int(1, id).Int(2, seq).Run();
      if (status == NOERROR) status = InsertItemRow(db, id, seq, item);
    }
    // After the loop seq equals the number of items. With three items the rows are 0 to 2, and the
    // delete below starts at 3; with none it starts at 0 and removes every row.
    if (status == NOERROR) status = ReachedStep(++seq);
    if (status != NOERROR) return status;
  }
  if (is_new) return NOERROR;
  Sql rest(db, "DELETE FROM items WHERE note_id = ?1 AND seq >= ?2");
  return rest.Int(1, id).Int(2, seq).Run();
}

[[nodiscard]] STATUS NoteExists(Database& db, NOTEID id) {
  Sql query(db, "SELECT 1 FROM notes WHERE note_id = ?1");
  int rc = query.Int(1, id).Step();
  if (rc == SQLITE_DONE) return MissingNoteStatus(db, id);
  return RowStatus(rc, NOERROR);
}

// Inside the update's transaction, for a copy read from the note it is
// stored under: ERR_NOTE_CHANGED when the stored note was written by someone
// else since this copy was read (its OID moved on); the missing-note status
// when the row is gone.
[[nodiscard]] STATUS CheckNotOvertaken(Database& db, const Note& note) {
  Sql query(db, "SELECT oid FROM notes WHERE note_id = ?1");
  int rc = query.Int(1, note.id).Step();
  // Finding no row means the note was deleted after this copy was read.
  if (rc == SQLITE_DONE) return MissingNoteStatus(db, note.id);
  if (rc != SQLITE_ROW) return SqlStatus(rc);
  ORIGINATORID stored{};
  if (!ColumnStruct(query, 0, &stored, sizeof stored)) return ERR_CORRUPT_DATABASE;
  // Works because NoteUpdate advances the sequence at each write: a copy read at 3 no longer
  // matches once another handle has stored 4. It compares read_oid, not oid, since the caller may
  // have changed the OID in memory.
  return std::memcmp(&stored, &note.read_oid, sizeof stored) == 0 ? NOERROR : ERR_NOTE_CHANGED;
}

// Everything of one update inside the transaction; *id receives the note ID.
[[nodiscard]] STATUS WriteNote(Database& db, const Note& note, const ORIGINATORID& oid, const TIMEDATE& modified,
                 NOTEID* id) {
  bool is_new = note.id == 0;
  // A copy that was not read from that note (a new ID set on it, or a
  // duplicate) overwrites it.
  const bool read_from_it = !is_new && note.stored_id == note.id;
  // This step comes first, so nothing is written for a note that is gone or was changed by another
  // writer.
  STATUS status = is_new         ? AllocateNoteId(db, id)
                  : read_from_it ? CheckNotOvertaken(db, note)
                                 : NoteExists(db, note.id);
  if (!is_new) *id = note.id;
  if (status == NOERROR) status = WriteNoteRow(db, note, *id, is_new, oid, modified);
  if (status == NOERROR) status = ReachedStep(0);
  if (status == NOERROR) status = WriteItems(db, note, *id, is_new);
  if (status == NOERROR) status = StoreNoteObjects(db, note, *id);
  if (status == NOERROR) status = StoreNoteRefs(db, note, *id);
  if (status == NOERROR) status = FtIndexNote(db, note, *id);
  return status;
}

}  // namespace

// Sets the one hook shared by updates of all databases; nullptr turns it off. The ctx pointer is
// kept as given and must stay valid while the hook is set.
void SetUpdateStepHook(UpdateStepHook hook, void* ctx) {
  update_hook = hook;
  update_hook_ctx = ctx;
}

[[nodiscard]] STATUS BeginBulkWrite(DBHANDLE db) {
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  // IMMEDIATE takes SQLite's write lock now rather than at the first write, so a competing writer
  // shows up here and not halfway through the work.
  STATUS status = SqlExec(database->conn, "BEGIN IMMEDIATE");
  if (status == NOERROR) database->bulk_write = true;
  return status;
}

[[nodiscard]] STATUS EndBulkWrite(DBHANDLE db) {
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  STATUS status = SqlExec(database->conn, "COMMIT");
  // Cleared only after a successful commit: SQLite can leave the transaction open when COMMIT
  // fails, for instance when busy, and the flag then still holds.
  if (status == NOERROR) database->bulk_write = false;
  return status;
}

// Meant for an ID already found to have no row in notes. It looks in deleted_notes, which
// NoteDelete fills, to tell a deleted note from one that never existed.
[[nodiscard]] STATUS MissingNoteStatus(Database& db, NOTEID id) {
  Sql query(db, "SELECT 1 FROM deleted_notes WHERE note_id = ?1");
  int rc = query.Int(1, id).Step();
  if (rc == SQLITE_ROW) return ERR_NOTE_DELETED;
  return RowStatus(rc, ERR_NOTE_NOT_FOUND);
}

// Fills the caller's note step by step, so after a failure it may hold a header and only some of
// its items, and should be discarded.
[[nodiscard]] STATUS LoadNote(Database& db, NOTEID id, Note* note) {
  {
    Sql header(db, "SELECT oid, class, flags, created, modified FROM notes WHERE note_id = ?1");
    int rc = header.Int(1, id).Step();
    if (rc == SQLITE_DONE) return MissingNoteStatus(db, id);
    if (rc != SQLITE_ROW) return SqlStatus(rc);
    if (!ColumnStruct(header, 0, &note->oid, sizeof note->oid) ||
        !ColumnStruct(header, 3, &note->created, sizeof note->created) ||
        !ColumnStruct(header, 4, &note->modified, sizeof note->modified))
      return ERR_CORRUPT_DATABASE;
    note->note_class = static_cast<uint16_t>(header.ColumnInt(1));
    note->flags = static_cast<uint16_t>(header.ColumnInt(2));
  }
  note->id = id;
  // These two make a later NoteUpdate under the same ID go through CheckNotOvertaken instead of
  // overwriting the stored note.
  note->stored_id = id;
  note->read_oid = note->oid;
  // The order matters beyond display: WriteItems compares the item at each position with the row
  // of that seq.
  Sql items(db, "SELECT name, type, flags, value FROM items WHERE note_id = ?1 ORDER BY seq");
  items.Int(1, id);
  int rc;
  while ((rc = items.Step()) == SQLITE_ROW) {
    // Both views point into SQLite's memory for the current row and end with the next Step; the
    // item keeps its own copy.
    std::string_view name = items.ColumnBytes(0), value = items.ColumnBytes(3);
    // Leaves room for the two-byte type word within a 32-bit length.
    if (value.size() > UINT32_MAX - 2) return ERR_CORRUPT_DATABASE;
    Item item;
    if (!MakeItem(*note, static_cast<uint16_t>(items.ColumnInt(2)), name,
                  static_cast<uint16_t>(items.ColumnInt(1)), value.data(),
                  static_cast<uint32_t>(value.size()), &item))
      return ERR_NO_MEMORY;
    uint32_t object_id;
    // Ends as the highest object ID among the items, whatever their order: 3, 7, 5 leaves 7.
    if (ObjectIdOfItem(item, &object_id) && object_id > note->last_object_id)
      note->last_object_id = object_id;
    note->items.push_back(std::move(item));
  }
  return RowStatus(rc, NOERROR);
}

}  // namespace store

using namespace store;

[[nodiscard]] STATUS NoteUpdate(NOTEHANDLE note, uint32_t /*flags*/) {
  Note* n = GetNote(note);
  if (n == nullptr) return ERR_INVALID_HANDLE;
  Database* db = GetDatabase(n->db);
  if (db == nullptr) return ERR_INVALID_HANDLE;
  TIMEDATE modified;
  TimeNow(&modified);
  // The new OID is built in a local copy, so a failed update leaves the note at its old sequence
  // and can be tried again.
  ORIGINATORID oid = n->oid;
  ++oid.Sequence;
  oid.SequenceTime = modified;
  Transaction transaction(*db);
  if (transaction.status() != NOERROR) return transaction.status();
  NOTEID id = 0;
  STATUS status = WriteNote(*db, *n, oid, modified, &id);
  if (status == NOERROR) status = transaction.Commit();
  if (status != NOERROR) return status;
  // Only a committed update changes the note in memory.
  n->id = id;
  n->oid = oid;
  n->modified = modified;
  // The note now counts as read from what was just stored, so the next update through this handle
  // passes the overtaken check.
  n->stored_id = id;
  n->read_oid = oid;
  // StoreNoteObjects has had these objects and the commit succeeded, so the copies in memory can
  // go. Clearing them earlier would lose attachment content if the update failed.
  n->pending_objects.clear();
  return NOERROR;
}

[[nodiscard]] STATUS NoteDelete(DBHANDLE db, NOTEID id) {
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  Transaction transaction(*database);
  if (transaction.status() != NOERROR) return transaction.status();
  // Copied out of the query, whose column memory ends with the block below; the row in
  // deleted_notes needs it after the note is gone.
  std::string unid;
  {
    Sql query(*database, "SELECT unid FROM notes WHERE note_id = ?1");
    int rc = query.Int(1, id).Step();
    if (rc == SQLITE_DONE) return MissingNoteStatus(*database, id);
    if (rc != SQLITE_ROW) return SqlStatus(rc);
    unid = std::string(query.ColumnBytes(0));
  }
  TIMEDATE now;
  TimeNow(&now);
  STATUS status = FtForgetNote(*database, id);
  Sql remove(*database, "DELETE FROM notes WHERE note_id = ?1");
  if (status == NOERROR) status = remove.Int(1, id).Run();
  if (status == NOERROR) {
    // Written in the same transaction as the delete, so a deleted note is never without the entry
    // from which MissingNoteStatus gives ERR_NOTE_DELETED.
    Sql remember(*database,
                 "INSERT OR REPLACE INTO deleted_notes(note_id, unid, deleted) VALUES (?1, ?2, ?3)");
    status = remember.Int(1, id).Blob(2, unid.data(), unid.size()).Blob(3, &now, sizeof now).Run();
  }
  if (status == NOERROR) status = transaction.Commit();
  return status;
}

}  // namespace plat
