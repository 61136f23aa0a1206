// Writing a ZIP package in memory or straight to a file: opening, entries in
// chunks, closing, and the finished memory ZIP into a file or onto a note.
#include <cstdio>
#include <cstring>
#include <ctime>

#include <minizip/zip.h>

#include "platform/files.h"
#include "session/session.h"
#include "zip/zip.h"
#include "zip/zip_files.h"
#include "zip/zip_index.h"
#include "zip/zip_io.h"

namespace {

constexpr uint32_t kFirstBufferSize = 16384;
constexpr uLong kDirectoryAttribute = 0x10;

bool EndsWithSeparator(const char* name) {
  const size_t length = std::strlen(name);
  return length && (name[length - 1] == '/' || name[length - 1] == '\\');
}

// The entry's time stamp: the local time now, no DOS date; a name that ends
// with a separator is a folder.
zip_fileinfo EntryInfo(const char* name) {
  zip_fileinfo info{};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  info.tmz_date.tm_sec = uInt(local.tm_sec);
  info.tmz_date.tm_min = uInt(local.tm_min);
  info.tmz_date.tm_hour = uInt(local.tm_hour);
  info.tmz_date.tm_mday = uInt(local.tm_mday);
  info.tmz_date.tm_mon = uInt(local.tm_mon);
  info.tmz_date.tm_year = uInt(local.tm_year);
  if (EndsWithSeparator(name)) {
    info.internal_fa = kDirectoryAttribute;
    info.external_fa = kDirectoryAttribute;
  }
  return info;
}

}  // namespace

int zipstorage::OpenZipForWriting(int mode, const char* path) {
  index->ForgetDirectory();
  if (buffer) TARNO_FREE(owner, buffer);
  buffer = nullptr;
  cursor = nullptr;
  length = 0;
  capacity = 0;
  if (!path) {
    buffer = static_cast<uint8_t*>(TARNO_ALLOC(owner, kFirstBufferSize, 1));
    if (!buffer) return -1;
    capacity = kFirstBufferSize;
    cursor = buffer;
  }
  error = 0;
  writer = nullptr;
  // A memory buffer is new and empty: there is no ZIP in it to add to.
  if (mode == 2 && !path) return -1;
  zlib_filefunc_def functions;
  FillZipIOFunctions(&functions);
  functions.opaque = this;
  writer = zipOpen2(path, mode == 2 ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE, nullptr,
                    &functions);
  return writer ? 0 : -1;
}

int zipstorage::AddDataToZip(const char* name, const void* bytes, uint32_t count, int first,
                             int last, int stored) {
  if (!name || !bytes) return ZIP_INTERNALERROR;
  if (first) {
    // A name that would leave the package's folder when extracted, or an
    // empty one that names no file, is not written.
    if (!*name || !EntryNameStaysInside(name)) return ZIP_PARAMERROR;
    const zip_fileinfo info = EntryInfo(name);
    int status = zipOpenNewFileInZip(writer, name, &info, nullptr, 0, nullptr, 0, nullptr,
                                     stored ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION);
    if (status) return status;
    status = RegisterZipEntry(name, nullptr, 0);
    if (status) return status;
  }
  if (count > 0) {
    const int status = zipWriteInFileInZip(writer, bytes, count);
    if (status < 0) return status;
  }
  return last ? zipCloseFileInZip(writer) : 0;
}

int zipstorage::CloseZipWriter() {
  const int status = zipClose(writer, nullptr);
  writer = nullptr;
  index->ForgetDirectory();
  return status;
}

plat::STATUS zipstorage::WriteZipBufferToFile(const char* path) {
  if (isFile == 1) return 0;
  if (!buffer || !length || !path || !*path) return kStatusBadInput;
  // Written under a part name and renamed when whole: a short write is a
  // file that cannot be written whole, and leaves nothing behind.
  return plat::WriteThroughPartFile(path, kStatusBadInput, [this](const char* part) -> plat::STATUS {
    std::FILE* out = std::fopen(part, "wb");
    if (!out) return kStatusBadInput;
    const size_t written = std::fwrite(buffer, 1, length, out);
    const int closed = std::fclose(out);
    return written == length && closed == 0 ? 0 : kStatusBadInput;
  });
}

