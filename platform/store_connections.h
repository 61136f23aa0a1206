// The SQLite connections of the database files this process has open. A
// second handle on a file that is open already shares the first one's
// connection, as handles on one database share its open state: opening it
// again costs no new connection, no schema read and no checks.
#pragma once
#include <sqlite3.h>

#include <memory>
#include <string>

namespace plat::store {

// Takes ownership of a configured connection of `file` (closed when the last
// holder lets go) and remembers it for later opens of the same file.
std::shared_ptr<sqlite3> ShareConnection(const std::string& file, sqlite3* conn);
// The connection of `file` while a handle still holds it, else null.
std::shared_ptr<sqlite3> OpenConnectionOf(const std::string& file);

}  // namespace plat::store
