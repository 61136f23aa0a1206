// Reading the header of a stored MIME part item.
#include "rtitem/mime_part_value.h"

#include <algorithm>

#include "format/field_layout.h"
#include "session/session.h"

namespace {
// Splits a stored MIME part value into its boundary, headers and body texts, and turns base64 text
// into bytes. Numbers are put together from single bytes, low byte first, so neither alignment nor
// host byte order matters. The three texts lie back to back behind the fixed header.
uint16_t Word(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
}  // namespace

bool ReadStoredPart(const uint8_t* value, uint32_t length, stored_part* part) {
  constexpr uint32_t kTypeWord = 2;
  if (!value || length < kTypeWord + mimepart::kFixed) return false;
  const uint8_t* h = value + kTypeWord;
  part->flags = Word(h + mimepart::kFlags) | static_cast<uint32_t>(Word(h + mimepart::kFlags + 2)) << 16;
  part->type = h[mimepart::kPartType];
  const uint32_t count = Word(h + mimepart::kByteCount);
  const uint32_t boundary = Word(h + mimepart::kBoundaryLength);
  const uint32_t headers = Word(h + mimepart::kHeadersLength);
  // Each length is 16 bits wide, so these 32-bit sums cannot wrap. With a count of 10, lengths 4
  // and 6 leave an empty body, while 4 and 7 are refused.
  if (boundary + headers > count || kTypeWord + mimepart::kFixed + count > length) return false;
  const char* text = reinterpret_cast<const char*>(h + mimepart::kFixed);
  part->boundary.assign(text, boundary);
  part->headers.assign(text + boundary, headers);
  part->body.assign(text + boundary + headers, count - boundary - headers);
  return true;
}

std::string DecodedBase64(const std::string& text) {
  std::string bytes(text.size() + 4, '\0');
  const uint32_t n =
      DecodeBase64(text.data(), reinterpret_cast<unsigned char*>(bytes.data()), static_cast<uint32_t>(text.size()));
  bytes.resize(std::min<size_t>(n, bytes.size()));
  return bytes;
}
