// The store's file layer: the system's SQLite file layer with a barrier of
// its own for the shared index of a write-ahead log.
#include "platform/store_vfs.h"

#include <sqlite3.h>

#include <cstddef>
#include <new>

namespace plat::store {
namespace {

constexpr const char* kLayerName = "tarno-store";

// Each open file holds the system layer's file, then a copy of its methods
// with the barrier replaced: the system's methods run on the file as they
// were made to, and the copy lives exactly as long as the file.
size_t MethodsOffset(int system_file_size) {
  const size_t align = alignof(sqlite3_io_methods);
  return (size_t(system_file_size) + align - 1) / align * align;
}

// The ordering the index's readers and writers need of each other (across
// threads and processes sharing its memory) is that of a full fence: the
// one the system's layer puts before its mutex.
void FenceOnly(sqlite3_file*) { __sync_synchronize(); }

sqlite3_vfs* System() { return sqlite3_vfs_find(nullptr); }

int Open(sqlite3_vfs* layer, const char* name, sqlite3_file* file, int flags, int* out_flags) {
  sqlite3_vfs* system = static_cast<sqlite3_vfs*>(layer->pAppData);
  const int rc = system->xOpen(system, name, file, flags, out_flags);
  const sqlite3_io_methods* methods = file->pMethods;
  if (methods == nullptr || methods->iVersion < 2 || methods->xShmBarrier == nullptr) return rc;
  auto* copy = new (reinterpret_cast<char*>(file) + MethodsOffset(system->szOsFile)) sqlite3_io_methods(*methods);
  copy->xShmBarrier = FenceOnly;
  file->pMethods = copy;
  return rc;
}

// The system's layer with its own name, file size and Open, which reaches
// the system's layer through pAppData: of the system's functions, only its
// Open reads its own pAppData, and it is called with the system's layer.
sqlite3_vfs* MakeLayer() {
  sqlite3_vfs* system = System();
  if (system == nullptr) return nullptr;
  static sqlite3_vfs layer = *system;
  layer.zName = kLayerName;
  layer.pNext = nullptr;
  layer.pAppData = system;
  layer.szOsFile = int(MethodsOffset(system->szOsFile) + sizeof(sqlite3_io_methods));
  layer.xOpen = Open;
  return &layer;
}

}  // namespace

const char* StoreFileLayer() {
  static const char* const name = [] () -> const char* {
    sqlite3_vfs* layer = MakeLayer();
    return layer != nullptr && sqlite3_vfs_register(layer, 0) == SQLITE_OK ? kLayerName : nullptr;
  }();
  return name;
}

}  // namespace plat::store
