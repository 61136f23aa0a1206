// How a connection waits for a file that another connection holds.
#pragma once
#include <sqlite3.h>

namespace plat::store {

// A writer holding the file longer than this with nothing written ends the
// wait: the call answers that the database is busy.
inline constexpr int kHeldMilliseconds = 2000;
// However busy the file is with other writers' work, no call waits longer.
inline constexpr int kLongestWaitMilliseconds = 60000;

// Installs the wait on a connection: while the file is locked, the call
// tries again every few milliseconds, so that writers on the file take
// their turns rather than the luckiest one; it waits as long as the holders
// keep writing (the file's write-ahead log changes), and gives up once one
// held it kHeldMilliseconds without writing, or after
// kLongestWaitMilliseconds in all.
void WaitWhileOthersWrite(sqlite3* conn);

}  // namespace plat::store
