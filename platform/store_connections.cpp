// The connections of open database files, kept per thread.
#include "platform/store_connections.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace plat::store {
namespace {

// Connections no handle holds that a thread keeps open, the ones it used
// last: enough for a host that works on a few databases at a time, few
// enough that a thread going over many files holds few descriptors.
constexpr size_t kIdleKept = 4;

// The calling thread's connections, the one used last first. Each is either
// held by a handle of this thread or idle. Destroyed, and the connections
// closed, when the thread ends.
using Kept = std::vector<std::shared_ptr<SharedConnection>>;

// Set once the thread's list is destroyed: a session that a static object
// ends after the thread's own objects (at exit) finds nothing kept. A plain
// flag outlives the thread's other objects.
thread_local bool t_kept_gone = false;

struct ThreadKept {
  Kept kept;
  ~ThreadKept() {
    kept.clear();
    t_kept_gone = true;
  }
};

// The calling thread's list, or null once it is destroyed.
Kept* ThreadConnections() {
  if (t_kept_gone) return nullptr;
  thread_local ThreadKept connections;
  return &connections.kept;
}

bool Idle(const std::shared_ptr<SharedConnection>& connection) { return connection.use_count() == 1; }

// Lets go of the idle connections past the first kIdleKept.
void TrimIdle(Kept& kept) {
  size_t idle = 0;
  std::erase_if(kept, [&idle](const std::shared_ptr<SharedConnection>& connection) {
    return Idle(connection) && ++idle > kIdleKept;
  });
}

Kept::iterator FindKept(Kept& kept, const std::string& file) {
  return std::find_if(kept.begin(), kept.end(),
                      [&file](const std::shared_ptr<SharedConnection>& c) { return c->file == file; });
}

}  // namespace

bool IdentifyFile(const std::string& file, FileIdentity* identity) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *identity = {st.st_dev, st.st_ino};
  return true;
}

void FinalizeStatements(StatementCache& statements) {
  for (auto& entry : statements) sqlite3_finalize(entry.second);
  statements.clear();
}

SharedConnection::~SharedConnection() {
  FinalizeStatements(statements);
  // The last connection of a file removes its write-ahead log by name as it
  // closes. When the file was deleted (and perhaps made again) since this
  // connection opened it, that name belongs to another file now: its log
  // stays.
  FileIdentity now;
  if (!IdentifyFile(file, &now) || now != identity) {
    int keep_log = 1;
    (void)sqlite3_file_control(conn, "main", SQLITE_FCNTL_PERSIST_WAL, &keep_log);
  }
  sqlite3_close_v2(conn);
}

void SharedConnection::CheckpointWrites() {
  const int64_t changes = sqlite3_total_changes64(conn);
  // inside a transaction another handle keeps open, the checkpoint waits for a later close
  if (changes == checkpointed_changes || sqlite3_get_autocommit(conn) == 0) return;
  // A reader that still needs the log keeps the rest of it there, as at a close.
  if (sqlite3_wal_checkpoint_v2(conn, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr) == SQLITE_OK)
    checkpointed_changes = changes;
}

std::shared_ptr<SharedConnection> ShareConnection(const std::string& file, sqlite3* conn) {
  FileIdentity identity;
  (void)IdentifyFile(file, &identity);  // just opened: a file that went since is never found again
  auto shared = std::make_shared<SharedConnection>(conn, file, identity);
  Kept* kept = ThreadConnections();
  if (kept == nullptr) return shared;  // the thread is ending: the handle alone holds it
  if (auto found = FindKept(*kept, file); found != kept->end()) kept->erase(found);
  kept->insert(kept->begin(), shared);
  TrimIdle(*kept);
  return shared;
}

std::shared_ptr<SharedConnection> OpenConnectionOf(const std::string& file, const FileIdentity& identity) {
  Kept* kept = ThreadConnections();
  if (kept == nullptr) return nullptr;
  auto found = FindKept(*kept, file);
  if (found == kept->end()) return nullptr;
  std::shared_ptr<SharedConnection> connection = *found;
  kept->erase(found);
  if (connection->identity != identity) return nullptr;  // another file by that name now
  kept->insert(kept->begin(), connection);
  return connection;
}

void ForgetConnection(const std::string& file) {
  Kept* kept = ThreadConnections();
  if (kept == nullptr) return;
  if (auto found = FindKept(*kept, file); found != kept->end()) kept->erase(found);
}

void CloseIdleConnections() {
  if (Kept* kept = ThreadConnections()) std::erase_if(*kept, Idle);
}

}  // namespace plat::store
