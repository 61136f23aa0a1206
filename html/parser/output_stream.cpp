// The printer's output stream and its spill into a part file.
#include <cstdio>
#include <cstring>

#include "html/parser/input.h"
#include "html/parser/output.h"
#include "platform/environment.h"
#include "platform/new_file.h"

namespace {

// The ISO-2022 escape states as the input stream tracks them.
int32_t NextShiftState(int32_t state, uint8_t byte) {
  if (byte == 27) return 1;
  switch (state) {
    case 1: return byte == 0x24 ? 2 : byte == 0x28 ? 4 : 0;
    case 2: return byte == 0x28 ? 3 : 5;
    case 3: return 5;
    case 4: return 0;
    default: return state;
  }
}

void PutUtf8(uint32_t c, html_output* stream) {
  if (c < 0x80) {
    PutOutputByte(uint8_t(c), stream);
    return;
  }
  int trailing;
  uint8_t lead;
  if (c < 0x800) trailing = 1, lead = 0xC0;
  else if (c < 0x10000) trailing = 2, lead = 0xE0;
  else if (c < 0x200000) trailing = 3, lead = 0xF0;
  else trailing = 4, lead = 0xF8;
  PutOutputByte(uint8_t(lead | ((c >> (6 * trailing)) & (0xFF >> (trailing + 2)))), stream);
  for (int shift = 6 * (trailing - 1); shift >= 0; shift -= 6)
    PutOutputByte(uint8_t(0x80 | ((c >> shift) & 0x3F)), stream);
}

// The buffer is full: move it into the first part file that can be made.
void SpillToPartFile(html_output* stream) {
  char folder[256];
  PartFileFolder(folder, sizeof folder);
  const size_t folder_length = std::strlen(folder);
  const bool ends_with_separator = folder_length && (folder[folder_length - 1] == '/' || folder[folder_length - 1] == '\\');
  for (int32_t n = 0; n < kPartFileNames; ++n) {
    char name[32];
    if (n == 0) std::snprintf(name, sizeof name, "$MIME_PART");
    else std::snprintf(name, sizeof name, "$MIME_PART_%ld", long(n));
    char path[sizeof stream->part_path];
    const int length = std::snprintf(path, sizeof path, "%s%s%s", folder, ends_with_separator ? "" : "/", name);
    if (length < 0 || size_t(length) >= sizeof path) break;  // a longer folder cannot hold any name
    std::FILE* file = plat::CreateNewFile(path, false);
    if (!file) continue;
    stream->file = file;
    std::fwrite(stream->buffer, 1, stream->used, file);
    std::memset(stream->buffer, 0, stream->used);
    std::snprintf(stream->part_name, sizeof stream->part_name, "%s", name);
    std::snprintf(stream->part_path, sizeof stream->part_path, "%s", path);
    // The name goes to the buffer's start, as much of it as the buffer holds.
    const uint32_t name_length = uint32_t(std::strlen(name));
    const uint32_t copied = name_length < stream->capacity ? name_length : stream->capacity;
    std::memcpy(stream->buffer, name, copied);
    if (copied < stream->capacity) stream->buffer[copied] = '\0';
    stream->used = copied;
    return;
  }
  stream->spill_failed = 1;
}

}  // namespace

void PartFileFolder(char* out, uint32_t size) {
  if (!out || size == 0) return;
  out[0] = '\0';
  if (plat::EnvGetString("$TarnoTempDirectory", out, size) && out[0]) return;
  std::snprintf(out, size, "%s", plat::TempDirectory().c_str());
}

html_output* InitMemoryOutputStream(html_output* stream, char* buffer, uint32_t capacity) {
  if (!stream || !buffer || capacity == 0) return nullptr;
  stream->file = nullptr;
  stream->buffer = buffer;
  stream->capacity = capacity;
  stream->used = 0;
  // A spill that failed on an earlier buffer says nothing of this one.
  stream->spill_failed = 0;
  return stream;
}

html_output* InitFileOutputStream(html_output* stream, std::FILE* file, int32_t encoding) {
  if (!stream) return nullptr;
  *stream = html_output{};
  stream->file = file;
  stream->encoding = encoding;
  return stream;
}

void PutOutputChar(uint32_t c, html_output* stream) {
  switch (stream->encoding) {
    case kEncodingUtf8: PutUtf8(c, stream); return;
    case kEncodingIso2022: {
      uint8_t byte = uint8_t(c);
      // A byte read in state 5 is a second-set byte: its top bit goes.
      if (stream->shift_state == 5 && byte != 27) byte &= 0x7F;
      stream->shift_state = NextShiftState(stream->shift_state, uint8_t(c));
      PutOutputByte(byte, stream);
      return;
    }
    default: PutOutputByte(uint8_t(c), stream); return;
  }
}

void PutOutputByte(uint8_t byte, html_output* stream) {
  if (stream->file) {
    std::fputc(byte, stream->file);
    return;
  }
  if (!stream->buffer || stream->spill_failed) return;
  if (stream->used + 1 < stream->capacity) {
    stream->buffer[stream->used++] = char(byte);
    return;
  }
  stream->buffer[stream->capacity - 1] = char(byte);
  stream->used = stream->capacity;
  SpillToPartFile(stream);
}
