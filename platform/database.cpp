// Opening, creating, closing and deleting databases, and their header.
#include "platform/database.h"

#include <unistd.h>

#include <cassert>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "platform/ft_index.h"
#include "platform/handles.h"
#include "platform/note.h"
#include "platform/status.h"
#include "platform/store_connections.h"
#include "platform/store_db.h"
#include "platform/store_dbobjects.h"
#include "platform/store_paths.h"
#include "platform/store_schema.h"
#include "platform/store_vfs.h"
#include "platform/store_random.h"
#include "platform/timedate.h"

namespace plat {
namespace store {
namespace {

namespace fs = std::filesystem;

detail::HandleTable<Database>& Databases() {
  static detail::HandleTable<Database> table(detail::HandleKind::Database);
  return table;
}

// Files that an open handle of this process holds, with their open counts.
std::mutex open_files_mutex;
std::map<std::string, int> open_files;

void CountOpenFile(const std::string& file, int delta) {
  std::lock_guard<std::mutex> lock(open_files_mutex);
  if ((open_files[file] += delta) <= 0) open_files.erase(file);
}

bool FileIsOpen(const std::string& file) {
  std::lock_guard<std::mutex> lock(open_files_mutex);
  return open_files.count(file) != 0;
}

uint32_t BigEndian(const unsigned char* p, int bytes) {
  uint32_t value = 0;
  for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
  return value;
}

// Looks at the file's header before SQLite does: a file that does not begin
// like an SQLite database, or that is shorter than its header says (and has
// no write-ahead log that could still complete it), is corrupt.
[[nodiscard]] STATUS CheckFileHeader(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  unsigned char header[100];
  if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return ERR_CORRUPT_DATABASE;
  if (std::memcmp(header, "SQLite format 3", 16) != 0) return ERR_CORRUPT_DATABASE;
  std::error_code error;
  uintmax_t wal_size = fs::file_size(file + "-wal", error);
  if (!error && wal_size > 0) return NOERROR;
  uint64_t page_size = BigEndian(header + 16, 2);
  if (page_size == 1) page_size = 65536;
  bool count_valid = BigEndian(header + 24, 4) == BigEndian(header + 92, 4);
  uint64_t pages = BigEndian(header + 28, 4);
  uintmax_t size = fs::file_size(file, error);
  if (error) return ERR_IO;
  if (count_valid && size < pages * page_size) return ERR_CORRUPT_DATABASE;
  return NOERROR;
}

// SQLite starts without its memory statistics, which nothing here reads:
// they would take a process-wide mutex on every allocation of every
// connection. Set once, before the first connection starts SQLite.
void ConfigureSqlite() {
  static const bool configured = [] {
    // an SQLite that another part of the process started already keeps its settings
    (void)sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
}

// Every connection is used by the thread that opened it (its handles belong
// to that thread; store_connections.h), one call at a time, so it is opened
// without a mutex of its own (SQLite's multi-thread mode) and with a private
// page cache. This needs an SQLite built thread-safe (sqlite3_threadsafe()
// not 0, as the system's is): its allocator and global state are then safe
// for connections on several threads.
[[nodiscard]] STATUS OpenConnection(const DatabasePath& path, const std::string& name, int flags,
                                    std::unique_ptr<Database>* out) {
  auto db = std::make_unique<Database>();
  db->path = path.relative;
  db->file_path = path.file;
  assert(sqlite3_threadsafe() != 0);
  ConfigureSqlite();
  flags |= SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_PRIVATECACHE;
  int rc = sqlite3_open_v2(name.c_str(), &db->conn, flags, StoreFileLayer());
  if (rc != SQLITE_OK) return SqlStatus(rc);
  STATUS status = ConfigureConnection(db->conn, (flags & SQLITE_OPEN_READONLY) != 0);
  if (status != NOERROR) return status;
  *out = std::move(db);
  return NOERROR;
}

// A file this process cannot write: the file, or its folder (where the
// write-ahead log and its index are made), is read-only to this user, or
// the disk is mounted read-only.
bool OnlyReadable(const std::string& file) {
  const std::string folder = std::filesystem::path(file).parent_path().string();
  return access(file.c_str(), W_OK) != 0 || access(folder.empty() ? "." : folder.c_str(), W_OK) != 0;
}

// The file as an SQLite URI that declares it immutable (no one changes it
// while it is open), with the characters a URI gives a meaning escaped.
std::string ImmutableUri(const std::string& file) {
  std::string uri = "file:";
  for (const char c : file) {
    if (c == '%' || c == '?' || c == '#') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      uri += escaped;
    } else {
      uri += c;
    }
  }
  return uri + "?immutable=1";
}

// Opens the file for reading and writing, or, when this process cannot
// write it, for reading only: a write through such a connection answers
// ERR_READ_ONLY. A database in write-ahead-log mode whose log index cannot
// be made beside it (no index there, and a folder that cannot be written)
// is read as immutable.
[[nodiscard]] STATUS OpenFileConnection(const DatabasePath& path, int create, std::unique_ptr<Database>* out) {
  if (create || !OnlyReadable(path.file)) return OpenConnection(path, path.file, SQLITE_OPEN_READWRITE | create, out);
  const STATUS status = OpenConnection(path, path.file, SQLITE_OPEN_READONLY, out);
  if (status != ERR_READ_ONLY) return status;
  return OpenConnection(path, ImmutableUri(path.file), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, out);
}

[[nodiscard]] STATUS AddHandle(std::unique_ptr<Database> db, DBHANDLE* handle) {
  std::string file = db->file_path;
  DBHANDLE h = Databases().Add(std::move(db));
  if (h == 0) return ERR_NO_MEMORY;
  CountOpenFile(file, +1);
  *handle = h;
  return NOERROR;
}

// What every open adds to a file of an older layout.
[[nodiscard]] STATUS CompleteLayout(sqlite3* conn) {
  STATUS status = AddObjectTables(conn);
  // A file that only reads and lacks the tables is read without objects.
  if (status != NOERROR && status != ERR_READ_ONLY) return status;
  // A file that cannot take the index (read-only) is read without it: design
  // look-ups then walk every note.
  (void)AddClassIndex(conn);
  return NOERROR;
}

[[nodiscard]] STATUS RegisterDatabase(std::unique_ptr<Database> db, DBHANDLE* handle, bool share) {
  STATUS status = CompleteLayout(db->conn);
  if (status != NOERROR) return status;
  if (share) {
    db->shared = ShareConnection(db->file_path, db->conn);
    if (SchemaCookie(db->conn, &db->shared->schema_cookie) != NOERROR) db->shared->schema_cookie = -1;
  }
  return AddHandle(std::move(db), handle);
}

// SQLite's schema count on a kept connection, read by a statement kept
// prepared on it: every handle opened on the connection asks for it.
[[nodiscard]] STATUS KeptSchemaCookie(SharedConnection& shared, int* cookie) {
  Sql query(shared.conn, shared.statements, "PRAGMA schema_version");
  const int rc = query.Step();
  if (rc == SQLITE_ROW) *cookie = static_cast<int>(query.ColumnInt(0));
  return RowStatus(rc, ERR_CORRUPT_DATABASE);
}

// A kept connection's file as the connection's open left it, or checked
// again when another connection changed its tables since.
[[nodiscard]] STATUS RecheckLayout(SharedConnection& shared) {
  int cookie = -1;
  STATUS status = KeptSchemaCookie(shared, &cookie);
  if (status != NOERROR || cookie == shared.schema_cookie) return status;
  status = CheckSchema(shared.conn);
  if (status == NOERROR) status = CompleteLayout(shared.conn);
  if (status == NOERROR) status = SchemaCookie(shared.conn, &shared.schema_cookie);
  return status;
}

// A handle on a file that this thread keeps a connection of: it shares that
// connection, whose file was checked when it was opened (and again when
// its tables changed since).
[[nodiscard]] bool OpenSharedHandle(const DatabasePath& path, const FileIdentity& identity, DBHANDLE* handle,
                                    STATUS* status) {
  std::shared_ptr<SharedConnection> shared = OpenConnectionOf(path.file, identity);
  if (!shared) return false;
  *status = RecheckLayout(*shared);
  if (*status != NOERROR) return true;
  auto db = std::make_unique<Database>();
  db->path = path.relative;
  db->file_path = path.file;
  db->conn = shared->conn;
  db->shared = std::move(shared);
  *status = AddHandle(std::move(db), handle);
  return true;
}

TIMEDATE NewDatabaseId() {
  TIMEDATE id;
  TimeNow(&id);
  id.Innards[0] = static_cast<uint32_t>(RandomBits64());
  return id;
}

[[nodiscard]] STATUS StoreInfo(DBHANDLE db, const char* sql, const void* data, size_t size, bool is_text) {
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  if (data == nullptr) return ERR_BAD_ARGUMENT;
  Sql update(*database, sql);
  if (is_text)
    update.Text(1, static_cast<const char*>(data));
  else
    update.Blob(1, data, size);
  return update.Run();
}

// The default view when none was named: the view (not folder) of the lowest
// note ID.
[[nodiscard]] STATUS FirstView(Database& db, NOTEID* note_id) {
  Sql query(db,
            "SELECT n.note_id FROM notes n WHERE n.class = 8 AND NOT EXISTS ("
            " SELECT 1 FROM items i WHERE i.note_id = n.note_id AND i.name = '$Flags' COLLATE NOCASE"
            " AND instr(CAST(i.value AS TEXT), 'F') > 0) ORDER BY n.note_id LIMIT 1");
  int rc = query.Step();
  if (rc != SQLITE_ROW) return RowStatus(rc, ERR_NOTE_NOT_FOUND);
  *note_id = static_cast<NOTEID>(query.ColumnInt(0));
  return NOERROR;
}

}  // namespace

Database* GetDatabase(DBHANDLE db) { return Databases().Get(db); }

}  // namespace store

using namespace store;

[[nodiscard]] STATUS DbOpen(const char* path, DBHANDLE* db) {
  if (db == nullptr) return ERR_BAD_ARGUMENT;
  *db = 0;
  DatabasePath resolved;
  STATUS status = ResolveDatabasePath(path, &resolved);
  if (status != NOERROR) return status;
  FileIdentity identity;
  if (!IdentifyFile(resolved.file, &identity)) return ERR_NO_SUCH_DATABASE;
  if (OpenSharedHandle(resolved, identity, db, &status)) return status;
  status = CheckFileHeader(resolved.file);
  if (status != NOERROR) return status;
  std::unique_ptr<Database> database;
  status = OpenFileConnection(resolved, 0, &database);
  if (status == NOERROR) status = CheckSchema(database->conn);
  if (status != NOERROR) return status;
  return RegisterDatabase(std::move(database), db, true);
}

[[nodiscard]] STATUS DbCreate(const char* path, const char* title, DBHANDLE* db) {
  if (db == nullptr) return ERR_BAD_ARGUMENT;
  *db = 0;
  DatabasePath resolved;
  STATUS status = ResolveDatabasePath(path, &resolved);
  if (status != NOERROR) return status;
  std::error_code error;
  if (std::filesystem::exists(resolved.file, error)) return ERR_EXISTS;
  std::filesystem::create_directories(std::filesystem::path(resolved.file).parent_path(), error);
  if (error) return ERR_IO;
  std::unique_ptr<Database> database;
  status = OpenFileConnection(resolved, SQLITE_OPEN_CREATE, &database);
  if (status == NOERROR)
    status = CreateSchema(database->conn, title, NewDatabaseId(), NewDatabaseId());
  if (status != NOERROR) {
    database.reset();
    for (const char* suffix : {"", "-wal", "-shm"})
      std::filesystem::remove(resolved.file + suffix, error);
    return status;
  }
  return RegisterDatabase(std::move(database), db, true);
}

STATUS DbClose(DBHANDLE db) {
  std::unique_ptr<Database> database = Databases().Remove(db);
  if (!database) return ERR_INVALID_HANDLE;
  FtFreeSearchesOf(db);
  CountOpenFile(database->file_path, -1);
  return NOERROR;
}

void DbCloseIdleConnections() { CloseIdleConnections(); }

[[nodiscard]] STATUS DbReopen(DBHANDLE db, DBHANDLE* reopened) {
  if (reopened == nullptr) return ERR_BAD_ARGUMENT;
  *reopened = 0;
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  DatabasePath path{database->file_path, database->path};
  std::unique_ptr<Database> again;
  STATUS status = OpenFileConnection(path, 0, &again);
  if (status == NOERROR) status = CheckSchema(again->conn);
  if (status != NOERROR) return status;
  // a reopened handle keeps a connection of its own
  return RegisterDatabase(std::move(again), reopened, false);
}

[[nodiscard]] STATUS DbDelete(const char* path) {
  DatabasePath resolved;
  STATUS status = ResolveDatabasePath(path, &resolved);
  if (status != NOERROR) return status;
  std::error_code error;
  if (!std::filesystem::is_regular_file(resolved.file, error)) return ERR_NO_SUCH_DATABASE;
  if (FileIsOpen(resolved.file)) return ERR_DB_BUSY;
  ForgetConnection(resolved.file);  // closed before its files go
  char magic[16] = {};
  std::ifstream(resolved.file, std::ios::binary).read(magic, sizeof magic);
  if (std::memcmp(magic, "SQLite format 3", 16) != 0) return ERR_CORRUPT_DATABASE;
  for (const char* suffix : {"-wal", "-shm", ""}) {
    std::filesystem::remove(resolved.file + suffix, error);
    if (error) return ERR_IO;
  }
  return NOERROR;
}

[[nodiscard]] STATUS DbGetInfo(DBHANDLE db, DbInfo* info) {
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  if (info == nullptr) return ERR_BAD_ARGUMENT;
  Sql query(*database, "SELECT replica_id, database_id, title, info_text FROM dbinfo WHERE id = 1");
  int rc = query.Step();
  if (rc != SQLITE_ROW) return RowStatus(rc, ERR_CORRUPT_DATABASE);
  DbInfo result{};
  if (!ColumnStruct(query, 0, &result.replica_id, sizeof(TIMEDATE)) ||
      !ColumnStruct(query, 1, &result.database_id, sizeof(TIMEDATE)))
    return ERR_CORRUPT_DATABASE;
  // a longer title is cut to the field's size
  (void)CopyOut(std::string(query.ColumnBytes(2)), result.title, sizeof result.title);
  // a longer text is cut to the field's size
  (void)CopyOut(std::string(query.ColumnBytes(3)), result.info_text, sizeof result.info_text);
  *info = result;
  return NOERROR;
}

[[nodiscard]] STATUS DbSetTitle(DBHANDLE db, const char* title) {
  return StoreInfo(db, "UPDATE dbinfo SET title = ?1 WHERE id = 1", title, 0, true);
}

[[nodiscard]] STATUS DbSetInfoText(DBHANDLE db, const char* text) {
  return StoreInfo(db, "UPDATE dbinfo SET info_text = ?1 WHERE id = 1", text, 0, true);
}

[[nodiscard]] STATUS DbSetReplicaID(DBHANDLE db, TIMEDATE replica_id) {
  return StoreInfo(db, "UPDATE dbinfo SET replica_id = ?1 WHERE id = 1", &replica_id,
                   sizeof replica_id, false);
}

[[nodiscard]] STATUS DbGetPath(DBHANDLE db, char* path, size_t size) {
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  return CopyOut(database->path, path, size);
}

std::string DbPathText(DBHANDLE db) {
  const Database* database = GetDatabase(db);
  return database ? database->path : std::string();
}

[[nodiscard]] STATUS DbGetFilePath(DBHANDLE db, char* path, size_t size) {
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  return CopyOut(database->file_path, path, size);
}

[[nodiscard]] STATUS DbGetSpecialNoteID(DBHANDLE db, uint16_t which, NOTEID* note_id) {
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  if (note_id == nullptr) return ERR_BAD_ARGUMENT;
  Sql query(*database, "SELECT note_id FROM special_notes WHERE which = ?1");
  int rc = query.Int(1, which).Step();
  if (rc == SQLITE_DONE && which == (NOTE_CLASS_DEFAULT | NOTE_CLASS_VIEW)) return FirstView(*database, note_id);
  if (rc != SQLITE_ROW) return RowStatus(rc, ERR_NOTE_NOT_FOUND);
  *note_id = static_cast<NOTEID>(query.ColumnInt(0));
  return NOERROR;
}

[[nodiscard]] STATUS DbSetSpecialNoteID(DBHANDLE db, uint16_t which, NOTEID note_id) {
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  Sql exists(*database, "SELECT 1 FROM notes WHERE note_id = ?1");
  int rc = exists.Int(1, note_id).Step();
  if (rc != SQLITE_ROW) return RowStatus(rc, ERR_NOTE_NOT_FOUND);
  Sql update(*database, "INSERT OR REPLACE INTO special_notes(which, note_id) VALUES (?1, ?2)");
  return update.Int(1, which).Int(2, note_id).Run();
}

[[nodiscard]] STATUS DbScanNotes(DBHANDLE db, uint16_t class_mask, NoteScanCallback cb, void* ctx) {
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  if (cb == nullptr) return ERR_BAD_ARGUMENT;
  // Collected first, so the callback may open, change or delete notes.
  std::vector<std::pair<NOTEID, uint16_t>> found;
  {
    Sql query(*database,
              "SELECT note_id, class FROM notes WHERE (class & ?1) != 0 AND (flags & ?2) = 0 "
              "ORDER BY note_id");
    query.Int(2, NOTE_FLAG_PROFILE);
    query.Int(1, class_mask);
    int rc;
    while ((rc = query.Step()) == SQLITE_ROW)
      found.emplace_back(static_cast<NOTEID>(query.ColumnInt(0)),
                         static_cast<uint16_t>(query.ColumnInt(1)));
    if (rc != SQLITE_DONE) return SqlStatus(rc);
  }
  for (const auto& [id, note_class] : found) {
    STATUS status = cb(ctx, id, note_class);
    if (status != NOERROR) return status;
  }
  return NOERROR;
}

[[nodiscard]] STATUS DbNewOriginatorID(DBHANDLE db, ORIGINATORID* oid) {
  Database* database = GetDatabase(db);
  if (database == nullptr) return ERR_INVALID_HANDLE;
  if (oid == nullptr) return ERR_BAD_ARGUMENT;
  ORIGINATORID fresh{};
  for (;;) {
    uint64_t bits = RandomBits64();
    fresh.File.Innards[0] = static_cast<uint32_t>(bits);
    fresh.File.Innards[1] = static_cast<uint32_t>(bits >> 32);
    TimeNow(&fresh.Note);
    Sql taken(*database, "SELECT 1 FROM notes WHERE unid = ?1");
    int rc = taken.Blob(1, &fresh, sizeof(UNIVERSALNOTEID)).Step();
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return SqlStatus(rc);
  }
  fresh.Sequence = 0;
  fresh.SequenceTime = fresh.Note;
  *oid = fresh;
  return NOERROR;
}

}  // namespace plat
