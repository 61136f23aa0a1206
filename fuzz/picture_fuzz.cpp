// Fuzz entry point for pictures passed to the icon drawing: the input is
// taken as the bytes of a GIF, JPEG, PNG or BMP picture, given as "CUSTOM,"
// and base64. The drawing always answers with a GIF (the extension's icon
// when the picture cannot be read) that fits its buffer, never a crash.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/companion.h"
#include "platform/status.h"

namespace {

std::string Base64(const uint8_t* data, size_t size) {
  static const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (size_t i = 0; i < size; ++i) {
    bits = bits << 8 | data[i];
    count += 8;
    while (count >= 6) out += kAlphabet[bits >> (count -= 6) & 63];
  }
  if (count > 0) out += kAlphabet[bits << (6 - count) & 63];
  while (out.size() % 4) out += '=';
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (256u << 10)) return 0;
  const std::string icon = "CUSTOM," + Base64(data, size);
  std::vector<uint8_t> buffer(65406 + 16, 0xAB);
  uint32_t length = 65406;
  uint16_t width = 0, height = 0;
  plat::STATUS status = plat::AnnotateGifToBuffer(icon.c_str(), size % 2 ? "file.pdf" : nullptr, buffer.data(),
                                                  &length, static_cast<int>(size % 2), 10, ".pdf", nullptr, nullptr,
                                                  &width, &height);
  if (status != plat::NOERROR && status != plat::ERR_OUTPUT_TOO_SMALL) std::abort();
  if (length > 65406) std::abort();
  for (size_t i = 65406; i < buffer.size(); ++i)
    if (buffer[i] != 0xAB) std::abort();
  if (status == plat::NOERROR && (width == 0 || height == 0 || buffer[0] != 'G')) std::abort();
  return 0;
}
