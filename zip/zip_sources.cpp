// Entries taken from base64 text, and from disk files read in chunks.
#include <cstdio>
#include <cstring>
#include <vector>

#include <minizip/zip.h>

#include "RAZAviZiredod.h"
#include "session/session.h"
#include "zip/zip.h"

namespace {

constexpr uint32_t kDiskFileChunk = 65341;

// The number of bytes the base64 text decodes to.
uint64_t DecodedLength(const char* text, size_t length) {
  uint64_t characters = 0;
  for (size_t i = 0; i < length; ++i)
    if (Base64CharValue(text[i]) >= 0) ++characters;
  return characters * 6 / 8;
}

}  // namespace

int zipstorage::AddBase64ToZip(RAZAviZiredod* session, zipstorage* storage, const char* name,
                               const char* base64, int first, int last, int stored) {
  if (!session || !storage || !base64) return ZIP_INTERNALERROR;
  const size_t length = std::strlen(base64);
  // The bytes must fit the return area: a longer text is refused whole.
  const uint64_t decoded = DecodedLength(base64, length);
  if (length > UINT32_MAX || decoded > kReturnAreaSize) return ZIP_PARAMERROR;
  std::vector<unsigned char> bytes(decoded ? decoded : 1);
  const uint32_t count = DecodeBase64(base64, bytes.data(), static_cast<uint32_t>(length));
  return storage->AddDataToZip(name, bytes.data(), count, first, last, stored);
}

int zipstorage::AddDiskFileToZip(RAZAviZiredod* session, zipstorage* storage, const char* name,
                                 const char* path) {
  if (!session || !storage) return ZIP_INTERNALERROR;
  std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return -1;
  long size = -1;
  if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
  if (size <= 0) {
    std::fclose(file);
    return -1;
  }
  std::fseek(file, 0, SEEK_SET);
  uint64_t remaining = static_cast<uint64_t>(size);
  std::vector<char> chunk(kDiskFileChunk);
  bool first = true;
  int status = 0;
  while (remaining > 0) {
    const size_t count = std::fread(chunk.data(), 1, kDiskFileChunk, file);
    if (count == 0) break;
    const bool last = count >= remaining;
    status = storage->AddDataToZip(name, chunk.data(), static_cast<uint32_t>(count), first, last, 0);
    if (status) break;
    first = false;
    remaining = last ? 0 : remaining - count;
  }
  std::fclose(file);
  // A file that yields nothing (a folder, one that shrank) made no entry.
  return first ? -1 : status;
}
