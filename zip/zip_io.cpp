// The input/output layer beneath minizip: one ZIP in a disk file or in the
// growable memory buffer of a zipstorage.
#include "zip/zip_io.h"

#include <cstdio>
#include <cstring>

#include "session/session.h"
#include "zip/zip.h"

namespace {

zipstorage* StorageOf(voidpf opaque) { return static_cast<zipstorage*>(opaque); }

uint32_t Position(const zipstorage* storage) {
  return storage->buffer ? static_cast<uint32_t>(storage->cursor - storage->buffer) : 0;
}

// The C runtime mode for minizip's mode bits: read only, an existing file to
// write, or a new file; null for anything else.
const char* FileMode(int mode) {
  if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) == ZLIB_FILEFUNC_MODE_READ) return "rb";
  if (mode & ZLIB_FILEFUNC_MODE_EXISTING) return "r+b";
  if (mode & ZLIB_FILEFUNC_MODE_CREATE) return "wb";
  return nullptr;
}

// Grows the buffer so that it holds `needed` bytes: by `increase`. False
// when it still does not.
bool MakeRoom(zipstorage* storage, uint64_t needed, uint64_t increase) {
  if (needed <= storage->capacity) return true;
  if (increase <= UINT32_MAX) ZipIOGrowBuffer(storage, static_cast<uint32_t>(increase));
  return needed <= storage->capacity;
}

long SeekMemory(zipstorage* storage, uint64_t offset, int origin) {
  if (!storage->buffer) return -1;
  uint64_t target = offset;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) target += Position(storage);
  else if (origin == ZLIB_FILEFUNC_SEEK_END) target += storage->length;
  else if (origin != ZLIB_FILEFUNC_SEEK_SET) return -1;
  if (target > UINT32_MAX) return -1;
  if (target > storage->capacity) {
    // Only a package being written grows by seeking: an offset read from a
    // package being read must not make it take memory it does not need.
    if (!storage->writer) return -1;
    const uint64_t shortfall = target - storage->capacity;
    if (!MakeRoom(storage, target, shortfall < kZipSeekGrowthMinimum ? kZipSeekGrowthMinimum : shortfall))
      return -1;
    storage->length = static_cast<uint32_t>(target);
  }
  if (origin == ZLIB_FILEFUNC_SEEK_END) storage->length = static_cast<uint32_t>(target);
  storage->cursor = storage->buffer + target;
  storage->error = 0;
  return 0;
}

}  // namespace

void FillZipIOFunctions(zlib_filefunc_def* table) {
  table->zopen_file = ZipIOOpen;
  table->zread_file = ZipIORead;
  table->zwrite_file = ZipIOWrite;
  table->ztell_file = ZipIOTell;
  table->zseek_file = ZipIOSeek;
  table->zclose_file = ZipIOClose;
  table->zerror_file = ZipIOError;
  table->opaque = nullptr;
}

voidpf ZCALLBACK ZipIOOpen(voidpf opaque, const char* file_name, int mode) {
  zipstorage* storage = StorageOf(opaque);
  if (!storage) return nullptr;
  if (!file_name) {
    storage->isFile = 0;
    return storage->buffer;
  }
  storage->isFile = 1;
  const char* c_mode = FileMode(mode);
  if (!c_mode) return nullptr;
  storage->file = std::fopen(file_name, c_mode);
  return storage->file;
}

uLong ZCALLBACK ZipIORead(voidpf opaque, voidpf /*stream*/, void* destination, uLong size) {
  zipstorage* storage = StorageOf(opaque);
  if (!storage) return 0;
  if (storage->file) return std::fread(destination, 1, size, storage->file);
  const uint32_t position = Position(storage);
  if (!storage->buffer || position >= storage->length || size > storage->length - position) return 0;
  std::memcpy(destination, storage->cursor, size);
  storage->cursor += size;
  return size;
}

uLong ZCALLBACK ZipIOWrite(voidpf opaque, voidpf /*stream*/, const void* bytes, uLong size) {
  zipstorage* storage = StorageOf(opaque);
  if (!storage) return 0;
  if (storage->file) return std::fwrite(bytes, 1, size, storage->file);
  if (!storage->buffer) return 0;
  const uint64_t needed = uint64_t(Position(storage)) + size;
  if (needed > UINT32_MAX) return 0;
  if (needed > storage->capacity) {
    const uint64_t half = storage->capacity / 2;
    if (!MakeRoom(storage, needed, needed - storage->capacity < half ? half : needed)) return 0;
  }
  std::memcpy(storage->cursor, bytes, size);
  storage->cursor += size;
  if (needed > storage->length) storage->length = static_cast<uint32_t>(needed);
  return size;
}

long ZCALLBACK ZipIOTell(voidpf opaque, voidpf /*stream*/) {
  zipstorage* storage = StorageOf(opaque);
  if (!storage) return -1;
  if (storage->file) return std::ftell(storage->file);
  return Position(storage);
}

long ZCALLBACK ZipIOSeek(voidpf opaque, voidpf /*stream*/, uLong offset, int origin) {
  zipstorage* storage = StorageOf(opaque);
  if (!storage) return -1;
  if (!storage->file) return SeekMemory(storage, offset, origin);
  int whence = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: whence = SEEK_SET; break;
    case ZLIB_FILEFUNC_SEEK_CUR: whence = SEEK_CUR; break;
    case ZLIB_FILEFUNC_SEEK_END: whence = SEEK_END; break;
    default: return -1;
  }
  // A refused seek would leave minizip writing its headers at the wrong
  // place and taking the package for whole.
  return std::fseek(storage->file, static_cast<long>(offset), whence) == 0 ? 0 : -1;
}

int ZCALLBACK ZipIOClose(voidpf opaque, voidpf /*stream*/) {
  zipstorage* storage = StorageOf(opaque);
  if (!storage) return 0;
  if (storage->file) {
    // Buffered bytes reach the disk here: a failure is the package's.
    const int closed = std::fclose(storage->file);
    storage->file = nullptr;
    return closed == 0 ? 0 : -1;
  }
  storage->cursor = storage->buffer;
  storage->error = 0;
  return 0;
}

int ZCALLBACK ZipIOError(voidpf opaque, voidpf /*stream*/) {
  zipstorage* storage = StorageOf(opaque);
  if (!storage) return 0;
  if (storage->file) return std::ferror(storage->file);
  return static_cast<int>(storage->error);
}

void ZipIOGrowBuffer(zipstorage* storage, uint32_t increase) {
  if (!storage || storage->file) return;
  const uint64_t grown = uint64_t(storage->capacity) + increase;
  if (grown > UINT32_MAX) return;
  auto* bigger = static_cast<uint8_t*>(TARNO_ALLOC(storage->owner, static_cast<uint32_t>(grown), 0));
  if (!bigger) return;
  const uint32_t position = Position(storage);
  if (storage->buffer && storage->length) std::memcpy(bigger, storage->buffer, storage->length);
  std::memset(bigger + storage->length, 0, grown - storage->length);
  if (storage->buffer) TARNO_FREE(storage->owner, storage->buffer);
  storage->buffer = bigger;
  storage->cursor = bigger + position;
  storage->capacity = static_cast<uint32_t>(grown);
}
