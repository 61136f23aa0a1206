// Composite values record by record: header forms, the walk, and CD files.
#include "platform/composite.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/status.h"

namespace plat {

bool ReadRecordHeaderRaw(const char* p, uint32_t avail, uint16_t* signature, uint32_t* length,
                         uint32_t* header_size) {
  if (p == nullptr || avail < 2) return false;
  const uint8_t low = static_cast<uint8_t>(p[0]);
  const uint8_t high = static_cast<uint8_t>(p[1]);
  uint16_t sig = static_cast<uint16_t>(low | high << 8);
  uint32_t len = 0;
  uint32_t size = 0;
  if (high == 0xFF) {  // word form: 16-bit length follows
    if (avail < 4) return false;
    uint16_t word = 0;
    std::memcpy(&word, p + 2, 2);
    len = word;
    size = 4;
  } else if (high == 0x00) {  // long form: 32-bit length follows
    if (avail < 6) return false;
    std::memcpy(&len, p + 2, 4);
    size = 6;
  } else {  // byte form: the high byte is the length
    sig = low;
    len = high;
    size = 2;
  }
  if (signature != nullptr) *signature = sig;
  if (length != nullptr) *length = len;
  if (header_size != nullptr) *header_size = size;
  return true;
}

[[nodiscard]] STATUS CompositeEnumerate(const void* records, uint32_t length, RecordCallback cb, void* ctx) {
  if (cb == nullptr || (records == nullptr && length != 0)) return ERR_BAD_ARGUMENT;
  const char* base = static_cast<const char*>(records);
  uint32_t pos = 0;
  while (pos < length) {
    uint16_t signature = 0;
    uint32_t record_length = 0;
    uint32_t header_size = 0;
    const uint32_t remaining = length - pos;
    if (!ReadRecordHeaderRaw(base + pos, remaining, &signature, &record_length, &header_size) ||
        record_length < header_size || record_length > remaining) {
      return ERR_CORRUPT_VALUE;
    }
    const STATUS status = cb(ctx, base + pos, signature, record_length);
    if (status != NOERROR) return status;
    pos += record_length;
    if ((record_length & 1) != 0 && pos < length) ++pos;  // pad byte after an odd record
  }
  return NOERROR;
}

namespace {

// The whole file into data (size bytes): one read into a buffer of the size
// the file has, grown only when the file holds more than that by the time
// it is read. False on a read error.
bool ReadWholeFile(FILE* file, std::unique_ptr<char[]>* data, size_t* size) {
  size_t capacity = 65536;
  if (std::fseek(file, 0, SEEK_END) == 0) {
    const long end = std::ftell(file);
    if (end > 0) capacity = static_cast<size_t>(end) + 1;  // one more byte shows the end
  }
  if (std::fseek(file, 0, SEEK_SET) != 0) std::clearerr(file);
  auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
  size_t used = 0;
  for (size_t n; (n = std::fread(buffer.get() + used, 1, capacity - used, file)) > 0;) {
    used += n;
    if (used < capacity) continue;
    auto bigger = std::make_unique_for_overwrite<char[]>(capacity * 2);
    std::memcpy(bigger.get(), buffer.get(), used);
    buffer = std::move(bigger);
    capacity *= 2;
  }
  *data = std::move(buffer);
  *size = used;
  return std::ferror(file) == 0;
}

}  // namespace

[[nodiscard]] STATUS CompositeEnumerateFile(const char* path, RecordCallback cb, void* ctx) {
  if (path == nullptr || *path == '\0' || cb == nullptr) return ERR_BAD_ARGUMENT;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return ERR_IO;
  std::unique_ptr<char[]> data;
  size_t size = 0;
  const bool read = ReadWholeFile(file, &data, &size);
  std::fclose(file);
  if (!read) return ERR_IO;
  if (size > 0xFFFFFFFFu) return ERR_CORRUPT_VALUE;
  uint16_t type = 0;
  if (size < 2) return ERR_CORRUPT_VALUE;
  std::memcpy(&type, data.get(), 2);
  if (type != TYPE_COMPOSITE) return ERR_CORRUPT_VALUE;
  return CompositeEnumerate(data.get() + 2, static_cast<uint32_t>(size - 2), cb, ctx);
}

}  // namespace plat
