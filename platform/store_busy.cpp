// Waiting for a database file that other connections hold.
#include "platform/store_busy.h"

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>

namespace plat::store {
namespace {

using Clock = std::chrono::steady_clock;

// What a change to the write-ahead log shows: its size and time of change.
struct LogStamp {
  off_t size = -1;
  long seconds = 0;
  long nanoseconds = 0;
  bool operator==(const LogStamp&) const = default;
};

LogStamp StampOf(const std::string& log) {
  struct stat st {};
  if (::stat(log.c_str(), &st) != 0) return {};
  return {st.st_size, long(st.st_mtim.tv_sec), long(st.st_mtim.tv_nsec)};
}

// One wait of the calling thread (a connection is used by one thread, and
// one call waits at a time): begun when SQLite first reports the file busy.
struct Wait {
  sqlite3* conn = nullptr;
  std::string log;
  Clock::time_point began;
  Clock::time_point last_change;
  LogStamp stamp;
};

Wait& ThreadWait() {
  thread_local Wait wait;
  return wait;
}

// SQLite's busy handler: non-zero to try again.
int TryAgain(void* connection, int tries) {
  Wait& wait = ThreadWait();
  const Clock::time_point now = Clock::now();
  if (tries == 0 || wait.conn != connection) {
    sqlite3* conn = static_cast<sqlite3*>(connection);
    const char* file = sqlite3_db_filename(conn, "main");
    wait.conn = conn;
    wait.log = std::string(file ? file : "") + "-wal";
    wait.began = wait.last_change = now;
    wait.stamp = StampOf(wait.log);
  } else if (LogStamp stamp = StampOf(wait.log); !(stamp == wait.stamp)) {
    wait.stamp = stamp;
    wait.last_change = now;
  }
  if (now - wait.last_change >= std::chrono::milliseconds(kHeldMilliseconds) ||
      now - wait.began >= std::chrono::milliseconds(kLongestWaitMilliseconds))
    return 0;
  std::this_thread::sleep_for(std::chrono::milliseconds(tries < 20 ? 1 : 2));
  return 1;
}

}  // namespace

void WaitWhileOthersWrite(sqlite3* conn) { sqlite3_busy_handler(conn, &TryAgain, conn); }

}  // namespace plat::store
