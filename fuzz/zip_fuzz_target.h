// What the ZIP fuzzing does with one input: the bytes as a package held in
// memory, opened, its directory listed, every entry loaded (at most 64) and
// a relative path looked up. Bad input must end in statuses, never in a
// crash or a read outside the buffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "RAZAviZiredod.h"
#include "zip/zip.h"

namespace zipfuzz {

inline constexpr int kMaxEntriesLoaded = 64;

// Aborts when the stream's position or an entry's data leaves its buffer.
inline void CheckBounds(const zipstorage& storage, const zipentry* entry) {
  if (storage.cursor < storage.buffer || storage.cursor > storage.buffer + storage.capacity ||
      storage.length > storage.capacity)
    std::abort();
  if (entry && entry->data && entry->length > entry->allocated) std::abort();
  if (entry && (entry->flags & zipentry::kLoaded) && entry->length && !entry->data) std::abort();
}

inline void ExercisePackage(RAZAviZiredod* session, const uint8_t* data, size_t size) {
  if (size == 0 || size > UINT32_MAX) return;
  zipstorage storage(session);
  if (storage.SetZipBuffer(data, uint32_t(size)) != 0) return;
  const uint32_t capacity = storage.capacity;
  if (storage.OpenZipForReading() == 0) {
    storage.entries = storage.ReadZipDirectory();
    CheckBounds(storage, nullptr);
    int loaded = 0;
    for (zipentry* entry = storage.entries; entry && loaded < kMaxEntriesLoaded; entry = entry->next, ++loaded) {
      storage.LoadZipEntry(entry, 1);
      CheckBounds(storage, entry);
      entry->FreeData();
    }
    char path[] = ".\\images\\..\\A.GIF";
    storage.FindZipEntry(path);
    storage.CloseZipReader();
  }
  // A package being read never grows.
  if (storage.capacity != capacity) std::abort();
}

}  // namespace zipfuzz
