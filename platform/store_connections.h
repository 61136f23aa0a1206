// The SQLite connections of the database files this process has open. A
// second handle on a file that this thread has open already shares that
// handle's connection, as handles on one database share its open state:
// opening it again costs no new connection, no schema read and no checks.
//
// Connections are per thread: a handle belongs to the thread that opened
// it, and a connection with its prepared statements is used by one thread
// only. Threads on one file have connections of their own and meet only in
// the file, through SQLite's locks, as two processes do. So no lock guards
// a connection; see OpenConnection for the threading mode this needs.
#pragma once
#include <sqlite3.h>

#include <memory>
#include <string>
#include <unordered_map>

namespace plat::store {

// Prepared statements keyed by the address of their SQL text (a literal).
using StatementCache = std::unordered_map<const char*, sqlite3_stmt*>;

// A connection that handles share, with the statements prepared on it: a
// handle opened for a moment (a picture, a form of the note being rendered)
// finds them prepared already. Finalized and closed with the last holder.
struct SharedConnection {
  sqlite3* conn = nullptr;
  StatementCache statements;
  explicit SharedConnection(sqlite3* c) : conn(c) {}
  SharedConnection(const SharedConnection&) = delete;
  SharedConnection& operator=(const SharedConnection&) = delete;
  ~SharedConnection();
};

// Takes ownership of a configured connection of `file` (closed when the last
// holder lets go) and remembers it for later opens of the same file on the
// calling thread.
std::shared_ptr<SharedConnection> ShareConnection(const std::string& file, sqlite3* conn);
// The calling thread's connection of `file` while a handle still holds it,
// else null.
std::shared_ptr<SharedConnection> OpenConnectionOf(const std::string& file);

// Finalizes every statement of a cache.
void FinalizeStatements(StatementCache& statements);

}  // namespace plat::store
