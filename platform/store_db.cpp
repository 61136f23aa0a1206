#include "platform/store_db.h"

#include <cstring>

#include "platform/status.h"

namespace plat::store {

Database::~Database() {
  FinalizeStatements(statements);
  // A bulk write left open ends with its handle, as it would with a
  // connection of its own; the handles that share the file go on.
  if (bulk_write && conn != nullptr && sqlite3_get_autocommit(conn) == 0)
    (void)SqlExec(conn, "ROLLBACK");
  if (shared) {  // the connection closes with its last holder
    shared->CheckpointWrites();
    return;
  }
  if (conn != nullptr) sqlite3_close_v2(conn);
}

[[nodiscard]] STATUS SqlStatus(int rc) {
  switch (rc & 0xFF) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
      return NOERROR;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERR_DB_BUSY;
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG:
      return ERR_NO_MEMORY;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_FORMAT:
    case SQLITE_SCHEMA:
    case SQLITE_ERROR:  // a statement that does not fit the file's schema
      return ERR_CORRUPT_DATABASE;
    case SQLITE_CONSTRAINT:
      return ERR_EXISTS;
    case SQLITE_RANGE:
    case SQLITE_MISUSE:
      return ERR_BAD_ARGUMENT;
    case SQLITE_READONLY:
      return ERR_READ_ONLY;
    case SQLITE_FULL:
      return ERR_DISK_FULL;
    default:
      return ERR_IO;
  }
}

Sql::Sql(Database& db, const char* sql) : Sql(db.conn, db.Statements(), sql) {}

Sql::Sql(sqlite3* conn, StatementCache& cache, const char* sql) {
  auto found = cache.find(sql);
  if (found != cache.end() && !sqlite3_stmt_busy(found->second)) {
    statement_ = found->second;
    return;
  }
  owned_ = found != cache.end();  // the cached one is in use by an outer query
  error_ = sqlite3_prepare_v3(conn, sql, -1, owned_ ? 0 : SQLITE_PREPARE_PERSISTENT, &statement_, nullptr);
  if (error_ == SQLITE_OK) {
    if (!owned_) cache.emplace(sql, statement_);
  } else {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
    owned_ = false;
  }
}

Sql::~Sql() {
  if (owned_) {
    sqlite3_finalize(statement_);
  } else if (statement_ != nullptr) {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
}

Sql& Sql::Int(int index, int64_t value) {
  if (error_ == SQLITE_OK) error_ = sqlite3_bind_int64(statement_, index, value);
  return *this;
}

Sql& Sql::Blob(int index, const void* data, size_t size) {
  static const char kEmpty = 0;
  if (error_ == SQLITE_OK)
    error_ = sqlite3_bind_blob64(statement_, index, size ? data : &kEmpty, size, SQLITE_STATIC);
  return *this;
}

Sql& Sql::Text(int index, std::string_view text) {
  if (error_ == SQLITE_OK)
    error_ = sqlite3_bind_text64(statement_, index, text.empty() ? "" : text.data(), text.size(),
                                 SQLITE_STATIC, SQLITE_UTF8);
  return *this;
}

int Sql::Step() {
  if (error_ != SQLITE_OK) return error_;
  int rc = sqlite3_step(statement_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) error_ = rc;
  return rc;
}

STATUS Sql::Run() {
  int rc;
  while ((rc = Step()) == SQLITE_ROW) {
  }
  return SqlStatus(rc);
}

int64_t Sql::ColumnInt(int column) const { return sqlite3_column_int64(statement_, column); }

std::string_view Sql::ColumnBytes(int column) const {
  const void* data = sqlite3_column_blob(statement_, column);
  int size = sqlite3_column_bytes(statement_, column);
  if (data == nullptr || size <= 0) return {};
  return {static_cast<const char*>(data), static_cast<size_t>(size)};
}

bool Sql::ColumnIsNull(int column) const {
  return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

[[nodiscard]] STATUS RowStatus(int rc, STATUS when_missing) {
  if (rc == SQLITE_ROW) return NOERROR;
  if (rc == SQLITE_DONE) return when_missing;
  return SqlStatus(rc);
}

bool ColumnStruct(const Sql& sql, int column, void* out, size_t size) {
  std::string_view bytes = sql.ColumnBytes(column);
  if (bytes.size() != size) return false;
  std::memcpy(out, bytes.data(), size);
  return true;
}

[[nodiscard]] STATUS SqlExec(sqlite3* conn, const char* sql) {
  return SqlStatus(sqlite3_exec(conn, sql, nullptr, nullptr, nullptr));
}

Transaction::Transaction(Database& db) : db_(db) {
  // Inside an open transaction (a bulk write) this one is a savepoint.
  nested_ = sqlite3_get_autocommit(db.conn) == 0;
  status_ = SqlExec(db.conn, nested_ ? "SAVEPOINT nested" : "BEGIN IMMEDIATE");
  open_ = status_ == NOERROR;
}

Transaction::~Transaction() {
  if (!open_) return;
  if (nested_) {
    // rollback after a failure: the first failure is what is answered
    (void)SqlExec(db_.conn, "ROLLBACK TO nested");
    (void)SqlExec(db_.conn, "RELEASE nested");
  } else {
    // rollback after a failure: the first failure is what is answered
    (void)SqlExec(db_.conn, "ROLLBACK");
  }
}

STATUS Transaction::Commit() {
  if (!open_) return status_;
  STATUS status = SqlExec(db_.conn, nested_ ? "RELEASE nested" : "COMMIT");
  if (status == NOERROR) open_ = false;
  return status;
}

}  // namespace plat::store
