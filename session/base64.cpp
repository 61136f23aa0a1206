// Base64 sizes, image-resource base64 and decoding.
#include "session/base64.h"

#include <cstdint>

#include "session/image_records.h"

namespace {

// A length that 32 bits cannot hold answers the largest one: wrapped, it
// would size a buffer smaller than the text written into it.
uint32_t EncodedLength(uint32_t count, uint32_t width, uint16_t line_mode, int line_breaks) {
  const uint64_t chars = 4 * uint64_t(count / 3) + (count % 3 ? 4 : 0);
  uint64_t length = chars;
  if (line_breaks) {
    const uint64_t lines = chars / width + (chars % width ? 1 : 0);
    length += line_mode ? lines : 2 * lines;
  }
  return length < UINT32_MAX ? uint32_t(length) : UINT32_MAX;
}

}  // namespace

uint32_t GetBase64EncodedLength(const void* bytes, uint32_t count, uint16_t line_mode,
                                int line_breaks) {
  if (!bytes || count == 0) return 0;
  return EncodedLength(count, line_mode == 2 ? 72 : 76, line_mode, line_breaks);
}

uint32_t GetBase64EncodedLength76(uint32_t count, uint16_t line_mode, int line_breaks) {
  if (count == 0) return 0;
  return EncodedLength(count, 76, line_mode, line_breaks);
}

uint32_t GetImageRecordEncodedLength(cdrecord_info* image_header, uint16_t line_mode,
                                     int line_breaks) {
  uint32_t size = 0;
  if (!ImageDataSize(image_header, &size)) return 0;
  // An image whose text no 32-bit length holds is not encoded at all.
  const uint32_t length = GetBase64EncodedLength76(size, line_mode, line_breaks);
  return length == UINT32_MAX ? 0 : length;
}

namespace {

constexpr int CharValue(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  if (c == '=') return -2;
  return -1;
}

struct DecodeTable {
  signed char value[256];
  constexpr DecodeTable() : value() {
    for (int c = 0; c < 256; ++c) value[c] = static_cast<signed char>(CharValue(c));
  }
};

}  // namespace

int Base64CharValue(char c) { return CharValue(static_cast<unsigned char>(c)); }

uint32_t DecodeBase64(const char* text, unsigned char* bytes, uint32_t text_length) {
  static constexpr DecodeTable kTable;
  if (!text || !bytes) return 0;
  uint32_t written = 0;
  uint32_t bits = 0;
  int held = 0;
  for (uint32_t i = 0; i < text_length; ++i) {
    // -1 marks a byte outside the alphabet.
    const int value = kTable.value[static_cast<unsigned char>(text[i])];  // NOLINT(bugprone-signed-char-misuse)
    if (value < 0) continue;
    bits = (bits << 6) | uint32_t(value);
    held += 6;
    if (held >= 8) {
      held -= 8;
      bytes[written++] = static_cast<unsigned char>(bits >> held);
    }
  }
  return written;
}
