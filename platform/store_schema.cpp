// The database file.
//
// Every database is one SQLite file in WAL mode with foreign keys on. The
// file's application_id marks it as ours; a file without it, or that SQLite
// cannot read, is refused as corrupt. Tables:
//
//   meta(key, value)            'schema_version' (2), 'last_note_id', the
//                               highest note ID ever given (IDs go up by 4,
//                               are never reused and never fall in 0x8000 to
//                               0xFFFF, which name the special notes), and
//                               'ft_index' (1 once the full-text index exists).
//   dbinfo(id = 1, replica_id, database_id, title, info_text)
//                               the header row; IDs are 8-byte TIMEDATEs.
//   notes(note_id, unid, oid, class, flags, created, modified)
//                               one row per note; unid is the first 16 bytes
//                               of the 28-byte originator ID oid; times are
//                               8-byte TIMEDATEs, all stored as raw bytes.
//   items(note_id, seq, name, type, flags, value)
//                               the items of a note in order (seq from 0);
//                               name is the item name's bytes, value the bytes
//                               after the type word.
//   objects(note_id, object_id, data)
//                               the content of file attachments; object_id is
//                               the RRV in the "$FILE" item's file object.
//   db_objects(object_id, note_id, class, privileges, data)
//                               objects allocated by ObjectAllocate; note_id is
//                               the note whose stored items name the object
//                               (NULL before). Added, with the meta key
//                               'last_object_id' (the last object ID given out:
//                               IDs are unique within the database), by
//                               AddObjectTables (store_dbobjects.cpp) on open.
//   notes_class                 an index of the notes by class, so that
//                               design look-ups pass over the documents; made
//                               by AddClassIndex on open when missing.
//   special_notes(which, note_id)
//                               special notes such as the default form (0x8004).
//   deleted_notes(note_id, unid, deleted)
//                               the IDs of deleted notes, so that opening one
//                               tells "deleted" apart from "never existed".
//   refs(note_id, parent)       the parent UNID of every response (its first
//                               "$REF" entry), kept by NoteUpdate.
//   folder_docs(folder_id, note_id)
//                               the documents filed in each folder.
//   ft_fields(id, note_id, field), ft_text(text)
//                               the full-text index (see ft_index.cpp), made
//                               on demand.
//
// Items, objects, special-note, reference and folder rows go with their note
// (ON DELETE CASCADE). A file of version 1 gains the tables of version 2 when
// it is opened.
// A note is written in one transaction (NoteUpdate): its row, all its items
// and its objects, so a reader never sees half a note.
#include "platform/store_schema.h"

#include "platform/status.h"
#include "platform/store_busy.h"
#include "platform/store_db.h"

namespace plat::store {
namespace {

constexpr int kApplicationId = 0x546E5331;  // "TnS1"

constexpr const char* kCreateTables = R"sql(
PRAGMA application_id = 1416516401;
CREATE TABLE meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;
INSERT INTO meta(key, value) VALUES ('schema_version', 2), ('last_note_id', 0);
CREATE TABLE dbinfo(id INTEGER PRIMARY KEY CHECK (id = 1),
                    replica_id BLOB NOT NULL, database_id BLOB NOT NULL,
                    title TEXT NOT NULL, info_text TEXT NOT NULL);
CREATE TABLE notes(note_id INTEGER PRIMARY KEY, unid BLOB NOT NULL UNIQUE, oid BLOB NOT NULL,
                   class INTEGER NOT NULL, flags INTEGER NOT NULL,
                   created BLOB NOT NULL, modified BLOB NOT NULL);
CREATE TABLE items(note_id INTEGER NOT NULL REFERENCES notes(note_id) ON DELETE CASCADE,
                   seq INTEGER NOT NULL, name TEXT NOT NULL, type INTEGER NOT NULL,
                   flags INTEGER NOT NULL, value BLOB NOT NULL,
                   PRIMARY KEY (note_id, seq));
CREATE TABLE objects(note_id INTEGER NOT NULL REFERENCES notes(note_id) ON DELETE CASCADE,
                     object_id INTEGER NOT NULL, data BLOB NOT NULL,
                     PRIMARY KEY (note_id, object_id));
CREATE TABLE special_notes(which INTEGER PRIMARY KEY,
                           note_id INTEGER NOT NULL REFERENCES notes(note_id) ON DELETE CASCADE);
CREATE TABLE deleted_notes(note_id INTEGER PRIMARY KEY, unid BLOB NOT NULL, deleted BLOB NOT NULL);
)sql";

// What version 2 added to version 1.
constexpr const char* kVersion2Tables = R"sql(
CREATE TABLE refs(note_id INTEGER PRIMARY KEY REFERENCES notes(note_id) ON DELETE CASCADE,
                  parent BLOB NOT NULL);
CREATE INDEX refs_parent ON refs(parent);
CREATE TABLE folder_docs(folder_id INTEGER NOT NULL REFERENCES notes(note_id) ON DELETE CASCADE,
                         note_id INTEGER NOT NULL REFERENCES notes(note_id) ON DELETE CASCADE,
                         PRIMARY KEY (folder_id, note_id)) WITHOUT ROWID;
CREATE INDEX folder_docs_note ON folder_docs(note_id);
)sql";

// Version 1 kept no response references: they are read from the "$REF"
// items (a 16-bit count, then UNIDs) when the file is upgraded.
constexpr const char* kUpgradeToVersion2 = R"sql(
INSERT INTO refs(note_id, parent)
  SELECT note_id, substr(value, 3, 16) FROM items
  WHERE name = '$REF' COLLATE NOCASE AND type = 512 AND length(value) >= 18
  GROUP BY note_id;
UPDATE meta SET value = 2 WHERE key = 'schema_version';
)sql";

static_assert(kApplicationId == 1416516401, "kCreateTables names the application id");

[[nodiscard]] STATUS PragmaInt(sqlite3* conn, const char* sql, int* value) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(conn, sql, -1, &statement, nullptr);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(statement);
    if (rc == SQLITE_ROW) *value = sqlite3_column_int(statement, 0);
  }
  sqlite3_finalize(statement);
  return RowStatus(rc, ERR_CORRUPT_DATABASE);
}

[[nodiscard]] STATUS UpgradeToVersion2(sqlite3* conn) {
  STATUS status = SqlExec(conn, "BEGIN IMMEDIATE");
  if (status != NOERROR) return status;
  status = SqlExec(conn, kVersion2Tables);
  if (status == NOERROR) status = SqlExec(conn, kUpgradeToVersion2);
  if (status == NOERROR) status = SqlExec(conn, "COMMIT");
  // rollback after a failure: the first failure is what is answered
  if (status != NOERROR) (void)SqlExec(conn, "ROLLBACK");
  return status;
}

}  // namespace

[[nodiscard]] STATUS ConfigureConnection(sqlite3* conn, bool read_only) {
  WaitWhileOthersWrite(conn);
  sqlite3_extended_result_codes(conn, 1);
  STATUS status = SqlExec(conn, "PRAGMA foreign_keys = ON");
  if (status != NOERROR) return status;
  int unused = 0;
  // journal_mode answers with a row; reading the page count first makes a
  // file that is no database fail here rather than later.
  status = PragmaInt(conn, "PRAGMA page_count", &unused);
  if (status != NOERROR || read_only) return status;
  return SqlExec(conn, "PRAGMA journal_mode = WAL");
}

[[nodiscard]] STATUS CreateSchema(sqlite3* conn, const char* title, const TIMEDATE& replica_id,
                    const TIMEDATE& database_id) {
  STATUS status = SqlExec(conn, "BEGIN IMMEDIATE");
  if (status != NOERROR) return status;
  status = SqlExec(conn, kCreateTables);
  if (status == NOERROR) status = SqlExec(conn, kVersion2Tables);
  if (status == NOERROR) {
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(conn,
                                "INSERT INTO dbinfo(id, replica_id, database_id, title, info_text) "
                                "VALUES (1, ?1, ?2, ?3, '')",
                                -1, &statement, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_bind_blob(statement, 1, &replica_id, sizeof replica_id, SQLITE_STATIC);
      sqlite3_bind_blob(statement, 2, &database_id, sizeof database_id, SQLITE_STATIC);
      sqlite3_bind_text(statement, 3, title ? title : "", -1, SQLITE_STATIC);
      rc = sqlite3_step(statement);
    }
    sqlite3_finalize(statement);
    status = SqlStatus(rc);
  }
  if (status == NOERROR) status = SqlExec(conn, "COMMIT");
  // rollback after a failure: the first failure is what is answered
  if (status != NOERROR) (void)SqlExec(conn, "ROLLBACK");
  return status;
}

[[nodiscard]] STATUS SchemaCookie(sqlite3* conn, int* cookie) { return PragmaInt(conn, "PRAGMA schema_version", cookie); }

[[nodiscard]] STATUS AddClassIndex(sqlite3* conn) {
  // Only a file without it is written to, so an open takes no write lock.
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(conn, "SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'notes_class'", -1,
                              &statement, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_step(statement);
  sqlite3_finalize(statement);
  if (rc == SQLITE_ROW) return NOERROR;
  if (rc != SQLITE_DONE) return SqlStatus(rc);
  return SqlExec(conn, "CREATE INDEX IF NOT EXISTS notes_class ON notes(class)");
}

[[nodiscard]] STATUS CheckSchema(sqlite3* conn) {
  int application_id = 0;
  STATUS status = PragmaInt(conn, "PRAGMA application_id", &application_id);
  if (status != NOERROR) return status;
  if (application_id != kApplicationId) return ERR_CORRUPT_DATABASE;
  int version = 0;
  status = PragmaInt(conn, "SELECT value FROM meta WHERE key = 'schema_version'", &version);
  if (status != NOERROR) return status;
  if (version == 1) return UpgradeToVersion2(conn);
  return version == kSchemaVersion ? NOERROR : ERR_CORRUPT_DATABASE;
}

}  // namespace plat::store
