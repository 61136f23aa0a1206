// The SQLite connections of the database files this thread has open. A
// second handle on a file that this thread has open already shares that
// handle's connection, as handles on one database share its open state:
// opening it again costs no new connection, no schema read and no checks.
// A connection stays open for a while after its last handle closed, so that
// the next open of the file on the thread (the next item connected to a
// note of it) finds it ready with its statements prepared: the thread keeps
// the few it used last, and closes them when it ends or when its session
// ends (CloseIdleConnections).
//
// Connections are per thread: a handle belongs to the thread that opened
// it, and a connection with its prepared statements is used by one thread
// only. Threads on one file have connections of their own and meet only in
// the file, through SQLite's locks, as two processes do. So no lock guards
// a connection; see OpenConnection for the threading mode this needs.
#pragma once
#include <sqlite3.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace plat::store {

// Prepared statements keyed by the address of their SQL text (a literal).
using StatementCache = std::unordered_map<const char*, sqlite3_stmt*>;

// Which file a path names: a file deleted and made again under the same
// name is another file.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};
// The identity of the regular file at `file`; false when there is none.
bool IdentifyFile(const std::string& file, FileIdentity* identity);

// A connection that handles share, with the statements prepared on it: a
// handle opened for a moment (a picture, a form of the note being rendered)
// finds them prepared already. Finalized and closed with the last holder.
struct SharedConnection {
  sqlite3* conn = nullptr;
  StatementCache statements;
  std::string file;
  FileIdentity identity;  // of the file when the connection was opened
  int schema_cookie = -1;  // SQLite's schema count when the file's layout was last checked
  int64_t checkpointed_changes = 0;  // the connection's count of changed rows at its last checkpoint
  SharedConnection(sqlite3* c, std::string path, FileIdentity id)
      : conn(c), file(std::move(path)), identity(id) {}
  // After rows were written since the last time: copies what the write-ahead
  // log holds into the file as far as no reader needs it, as the close of
  // the file's last connection would, so that a file whose handles are all
  // closed holds what was written through them.
  void CheckpointWrites();
  SharedConnection(const SharedConnection&) = delete;
  SharedConnection& operator=(const SharedConnection&) = delete;
  ~SharedConnection();
};

// Takes ownership of a configured connection of `file` (closed when the last
// holder lets go) and keeps it for later opens of the same file on the
// calling thread.
std::shared_ptr<SharedConnection> ShareConnection(const std::string& file, sqlite3* conn);
// The calling thread's connection of `file` when it has one open and the
// file at that path is still the one it opened, else null.
std::shared_ptr<SharedConnection> OpenConnectionOf(const std::string& file, const FileIdentity& identity);
// Lets go of the calling thread's kept connection of `file` (it closes unless
// a handle still holds it).
void ForgetConnection(const std::string& file);
// Closes the calling thread's connections that no handle holds.
void CloseIdleConnections();

// Finalizes every statement of a cache.
void FinalizeStatements(StatementCache& statements);

}  // namespace plat::store
