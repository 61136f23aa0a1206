// The store's open databases and its SQL helpers (internal to the platform).
#pragma once
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/store_connections.h"
#include "platform/types.h"

namespace plat::store {

// One open database handle: the SQLite connection of its file, shared by
// every handle of the process that has the file open, with the statements
// prepared on it (a handle with a connection of its own keeps its own).
struct Database {
  sqlite3* conn = nullptr;
  std::shared_ptr<SharedConnection> shared;  // owns `conn` once the open succeeded
  bool bulk_write = false;          // this handle opened a bulk write that is not ended yet
  std::string path;       // as the caller named it, relative to the data directory when inside it
  std::string file_path;  // full file-system path
  StatementCache statements;  // a connection of its own's statements
  StatementCache& Statements() { return shared ? shared->statements : statements; }
  ~Database();
};

// The database behind a handle, or nullptr when the handle is 0 or stale.
Database* GetDatabase(DBHANDLE db);

// The platform status for an SQLite result code.
[[nodiscard]] STATUS SqlStatus(int rc);

// A cached prepared statement, bound by position (1-based) and reset when
// it goes out of scope. While the cached one is being stepped by an outer
// query, a statement of its own is prepared and finalized at the end.
// Binding or preparing errors are kept and returned by Step() and Run().
class Sql {
 public:
  Sql(Database& db, const char* sql);
  // A statement on `conn`, kept prepared in `cache` (the connection's).
  Sql(sqlite3* conn, StatementCache& cache, const char* sql);
  ~Sql();
  Sql(const Sql&) = delete;
  Sql& operator=(const Sql&) = delete;

  Sql& Int(int index, int64_t value);
  Sql& Blob(int index, const void* data, size_t size);
  Sql& Text(int index, std::string_view text);

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  // Steps to the end; the platform status.
  [[nodiscard]] STATUS Run();

  int64_t ColumnInt(int column) const;
  std::string_view ColumnBytes(int column) const;  // a blob or a text, as bytes
  bool ColumnIsNull(int column) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
  bool owned_ = false;  // not in the cache: finalized by this object
  int error_ = SQLITE_OK;
};

// Runs SQL without parameters (schema statements and pragmas).
[[nodiscard]] STATUS SqlExec(sqlite3* conn, const char* sql);

// BEGIN IMMEDIATE ... COMMIT; rolled back unless committed. Inside a
// transaction already open on the connection, a savepoint instead.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  [[nodiscard]] STATUS status() const { return status_; }
  [[nodiscard]] STATUS Commit();

 private:
  Database& db_;
  STATUS status_;
  bool open_ = false;
  bool nested_ = false;
};

// The status of a query expected to give a row: NOERROR for a row,
// `when_missing` when there was none, else the SQLite error's status.
[[nodiscard]] STATUS RowStatus(int rc, STATUS when_missing);

// An 8-byte TIMEDATE or 28-byte ORIGINATORID from a column; false when the
// column has another size.
bool ColumnStruct(const Sql& sql, int column, void* out, size_t size);

}  // namespace plat::store
