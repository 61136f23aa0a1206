// The layout of a database file (see store_schema.cpp).
#pragma once
#include <sqlite3.h>

#include "platform/types.h"

namespace plat::store {

inline constexpr int kSchemaVersion = 2;

// Writes the tables of a new database and its header row, in one transaction.
[[nodiscard]] STATUS CreateSchema(sqlite3* conn, const char* title, const TIMEDATE& replica_id,
                    const TIMEDATE& database_id);
// Checks that an opened file is one of ours, of a version this code reads;
// a file of version 1 is upgraded.
[[nodiscard]] STATUS CheckSchema(sqlite3* conn);
// SQLite's count of the file's schema changes, which any connection's
// change of a table or index moves on.
[[nodiscard]] STATUS SchemaCookie(sqlite3* conn, int* cookie);
// Adds the index of the notes by class when the file lacks it.
[[nodiscard]] STATUS AddClassIndex(sqlite3* conn);
// Connection settings applied on every open (WAL, foreign keys, the wait
// for a file that others hold); a connection that only reads keeps the
// file's journal mode.
[[nodiscard]] STATUS ConfigureConnection(sqlite3* conn, bool read_only);

}  // namespace plat::store
