// Reading a ZIP package held in memory: its directory and its entries' data.
#include <strings.h>

#include <cstdint>
#include <cstring>
#include <new>

#include <minizip/unzip.h>

#include "zip/zip.h"
#include "session/session.h"
#include "zip/zip_io.h"

namespace {

constexpr uInt kDirectoryNameSize = 256;   // names longer than this are cut when listed
constexpr uInt kEntryNameSize = 2048;
// Deflate gives at most this many bytes for one compressed byte: an entry
// that claims more cannot be genuine.
constexpr uint64_t kDeflateMaximumRatio = 1032;

// The current file's information and its name, always terminated (minizip
// leaves a name that fills the buffer without its zero).
template <uInt Size>
int CurrentFileInfo(void* reader, unz_file_info* info, char (&name)[Size + 1]) {
  std::memset(name, 0, Size + 1);
  const int status = unzGetCurrentFileInfo(reader, info, name, Size, nullptr, 0, nullptr, 0);
  if (status == UNZ_OK) name[info->size_filename < Size ? info->size_filename : Size] = '\0';
  return status;
}

// Makes the file of that name (any case) the reader's current file. Names
// that fill the listing buffer are never found, as with minizip's own look-up.
int LocateEntry(void* reader, const char* name) {
  if (std::strlen(name) >= kDirectoryNameSize) return UNZ_PARAMERROR;
  for (int status = unzGoToFirstFile(reader); status == UNZ_OK; status = unzGoToNextFile(reader)) {
    unz_file_info info;
    char current[kDirectoryNameSize + 1];
    if (CurrentFileInfo<kDirectoryNameSize>(reader, &info, current) == UNZ_OK &&
        CompareAsciiNoCase(current, name) == 0)
      return UNZ_OK;
  }
  return UNZ_END_OF_LIST_OF_FILE;
}

// Whether the sizes the directory gives can be those of a genuine entry of
// a package of this length, one that minizip's read can count.
bool SizesPlausible(const unz_file_info& info, uint32_t package_length) {
  if (info.uncompressed_size > INT32_MAX || info.compressed_size > package_length) return false;
  return info.uncompressed_size <= (uint64_t(info.compressed_size) + 1) * kDeflateMaximumRatio;
}

}  // namespace

int zipstorage::OpenZipForReading() {
  error = 0;
  zlib_filefunc_def functions;
  FillZipIOFunctions(&functions);
  functions.opaque = this;
  reader = unzOpen2(nullptr, &functions);
  return reader ? 0 : -1;
}

zipentry* zipstorage::ReadZipDirectory() {
  zipentry* head = nullptr;
  zipentry* tail = nullptr;
  if (!reader) return nullptr;
  for (int status = unzGoToFirstFile(reader); status == UNZ_OK; status = unzGoToNextFile(reader)) {
    unz_file_info info;
    char name[kDirectoryNameSize + 1];
    if (CurrentFileInfo<kDirectoryNameSize>(reader, &info, name) != UNZ_OK || !name[0]) continue;
    auto* entry = new (std::nothrow) zipentry(owner, name);
    if (!entry || !entry->name) {
      delete entry;
      break;
    }
    entry->flags = zipentry::kListed;
    entry->prev = tail;
    if (tail) tail->next = entry;
    else head = entry;
    tail = entry;
  }
  return head;
}

int zipstorage::LoadZipEntry(zipentry* entry, int reload) {
  if (!entry || !entry->name || !reader) return 2;
  if (LocateEntry(reader, entry->name) != UNZ_OK) return 2;
  return ReadZipEntryData(entry, reload, nullptr) == 0 ? 0 : 1;
}

int zipstorage::ReadZipEntryData(zipentry* entry, int reload, const char* password) {
  unz_file_info info;
  char name[kEntryNameSize + 1];
  if (!entry) return UNZ_PARAMERROR;
  int status = CurrentFileInfo<kEntryNameSize>(reader, &info, name);
  if (status != UNZ_OK) return status;
  if (entry->data) {
    if (!reload) return 2;
    entry->FreeData();
  }
  entry->flags = uint16_t(entry->flags & ~zipentry::kLoaded);
  if (!SizesPlausible(info, length)) return UNZ_BADZIPFILE;
  if (info.uncompressed_size > 0) {
    if (!entry->GrowData(static_cast<uint32_t>(info.uncompressed_size))) return UNZ_INTERNALERROR;
    entry->length = static_cast<uint32_t>(info.uncompressed_size);
  }
  if (unzOpenCurrentFilePassword(reader, password) != UNZ_OK) {
    entry->FreeData();
    return UNZ_INTERNALERROR;
  }
  // Nothing read of an entry that has bytes is a failure, not an empty entry.
  const int count = entry->ReadData(reader);
  status = count == static_cast<int>(entry->length) ? UNZ_OK : (count ? count : UNZ_ERRNO);
  const int closed = unzCloseCurrentFile(reader);
  if (status == UNZ_OK) status = closed;
  if (status == UNZ_OK) entry->flags |= zipentry::kLoaded;
  else entry->FreeData();
  return status;
}

int zipstorage::CloseZipReader() {
  const int status = unzClose(reader);
  reader = nullptr;
  return status;
}
