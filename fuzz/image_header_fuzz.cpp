// Fuzz entry point for picture headers as remote files deliver them: the
// input is read as the first bytes of a picture, whole and growing byte by
// byte. A size, once found, stays the same as more bytes arrive; nothing is
// read past the bytes given.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/image_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using plat::picture::HeaderResult;
  if (size > 4096) return 0;
  bool found = false;
  uint32_t first_width = 0, first_height = 0;
  for (size_t n = 0; n <= size; ++n) {
    std::vector<uint8_t> prefix(data, data + n);  // exact size, so ASan sees any overread
    plat::picture::ImageKind kind;
    uint32_t width = 0, height = 0;
    HeaderResult result = plat::picture::ReadImageHeader(prefix.data(), prefix.size(), &kind, &width, &height);
    if (result == HeaderResult::Size) {
      if (width == 0 || height == 0) std::abort();
      if (found && (width != first_width || height != first_height)) std::abort();
      found = true;
      first_width = width;
      first_height = height;
    } else if (found) {
      std::abort();  // more bytes never lose a size
    }
    uint32_t fw, fh;
    plat::picture::GifFirstFrameSize(prefix.data(), prefix.size(), &fw, &fh);
  }
  return 0;
}
