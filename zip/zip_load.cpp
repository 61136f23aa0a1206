// A package to read: a disk file loaded whole with its times, or a copy of
// bytes in memory.
#include <cstdio>
#include <cstring>

#include "platform/disk_files.h"
#include "session/session.h"
#include "zip/zip.h"
#include "zip/zip_files.h"
#include "zip/zip_index.h"

namespace {

// The file's size from its end; -1 when it cannot be told or held.
int64_t FileSize(std::FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) return -1;
  const long size = std::ftell(file);
  std::fseek(file, 0, SEEK_SET);
  return size < 0 || static_cast<uint64_t>(size) >= UINT32_MAX ? -1 : size;
}

}  // namespace

plat::STATUS zipstorage::LoadDiskFile(const char* path) {
  std::FILE* opened = path ? std::fopen(path, "rb") : nullptr;
  if (!opened) return kStatusBadInput;
  const int64_t size = FileSize(opened);
  index->ForgetDirectory();
  if (buffer) TARNO_FREE(owner, buffer);
  buffer = cursor = nullptr;
  length = capacity = 0;
  auto* bytes = size < 0 ? nullptr : static_cast<uint8_t*>(TARNO_ALLOC(owner, size ? uint32_t(size) : 1, 0));
  if (!bytes) {
    std::fclose(opened);
    return kStatusOutOfMemory;
  }
  // What the file yields is what the package holds.
  const size_t read = std::fread(bytes, 1, static_cast<size_t>(size), opened);
  buffer = cursor = bytes;
  length = capacity = static_cast<uint32_t>(read);
  int64_t born = 0;
  int64_t changed = 0;
  if (plat::FileTimes(path, &born, &changed)) {
    std::fclose(opened);
    return kStatusFileUnreadable;
  }
  TimeToTimedate(static_cast<std::time_t>(born), &created);
  TimeToTimedate(static_cast<std::time_t>(changed), &modified);
  file = nullptr;
  SetPathName(path);
  return std::fclose(opened) == 0 ? 0 : kStatusBadInput;
}

plat::STATUS zipstorage::SetZipBuffer(const void* bytes, uint32_t count) {
  if (!bytes || count == 0) return kStatusBadInput;
  auto* copy = static_cast<uint8_t*>(TARNO_ALLOC(owner, count, 0));
  if (!copy) return kStatusOutOfMemory;
  std::memcpy(copy, bytes, count);
  index->ForgetDirectory();
  if (buffer) TARNO_FREE(owner, buffer);
  buffer = cursor = copy;
  length = capacity = count;
  return 0;
}
