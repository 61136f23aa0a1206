// The file layer the store's SQLite connections open their files through.
#pragma once

namespace plat::store {

// The name of the file layer to open connections with: the system's own
// layer, except that the barrier around reads of a write-ahead log's shared
// index is a memory fence alone, without the process-wide mutex the
// system's layer adds to it. That mutex is taken twice by every read
// transaction, so threads reading files of their own would otherwise queue
// on it. Registered on first use; null where the system's layer could not
// be wrapped (connections then open with the default layer).
const char* StoreFileLayer();

}  // namespace plat::store
