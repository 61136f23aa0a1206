/*
 * Recognises GIF, PNG, JPEG and BMP data by the leading bytes and reads the pixel size from the
 * header. ReadImageHeader picks a format reader by signature; the reader checks that its fields
 * lie within the input and passes them to Sized, which refuses a zero side. Input that stops too
 * early gives NeedMore, and as no state is kept, a caller tries again with a longer run from the
 * same start. GifFirstFrameSize stands apart and walks the blocks of a GIF to its first frame.
 */
#include "platform/image_header.h"

#include <cstring>

namespace plat::picture {
namespace {

// The bytes 40 01 give 0x0140 = 320 here; Be16 reads 320 from 01 40.
uint32_t Le16(const uint8_t* p) { return p[0] | p[1] << 8; }
uint32_t Le32(const uint8_t* p) { return Le16(p) | Le16(p + 2) << 16; }
uint32_t Be16(const uint8_t* p) { return p[0] << 8 | p[1]; }
uint32_t Be32(const uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }

// Only the bytes at hand are compared, so "GI" already counts as the start of a GIF and leads to
// NeedMore. A size of 0 would match everything; ReadImageHeader rules it out first.
bool StartsWith(const uint8_t* data, size_t size, const char* magic, size_t n) {
  return std::memcmp(data, magic, n < size ? n : size) == 0;
}

HeaderResult Sized(uint32_t w, uint32_t h, uint32_t* width, uint32_t* height) {
  if (w == 0 || h == 0) return HeaderResult::NotAPicture;
  *width = w;
  *height = h;
  return HeaderResult::Size;
}

HeaderResult Gif(const uint8_t* d, size_t size, uint32_t* w, uint32_t* h) {
  if (size < 10) return HeaderResult::NeedMore;
  return Sized(Le16(d + 6), Le16(d + 8), w, h);
}

HeaderResult Png(const uint8_t* d, size_t size, uint32_t* w, uint32_t* h) {
  if (size < 24) return HeaderResult::NeedMore;
  // After the 8-byte signature and a 4-byte chunk length comes the chunk type, and IHDR must be
  // the first chunk.
  if (std::memcmp(d + 12, "IHDR", 4) != 0) return HeaderResult::NotAPicture;
  return Sized(Be32(d + 16), Be32(d + 20), w, h);
}

HeaderResult Bmp(const uint8_t* d, size_t size, uint32_t* w, uint32_t* h) {
  if (size < 26) return HeaderResult::NeedMore;
  const uint32_t info = Le32(d + 14);
  // The old 12-byte info header holds 16-bit sides; those of 40 bytes and more hold signed 32-bit
  // ones.
  if (info == 12) return Sized(Le16(d + 18), Le16(d + 20), w, h);
  if (info < 40) return HeaderResult::NotAPicture;
  const int32_t height = static_cast<int32_t>(Le32(d + 22));
  // Negating as unsigned turns -480 into 480 and also works for the lowest int32_t, whose signed
  // negation would overflow.
  const uint32_t magnitude = height < 0 ? 0u - static_cast<uint32_t>(height) : static_cast<uint32_t>(height);
  if (static_cast<int32_t>(Le32(d + 18)) <= 0) return HeaderResult::NotAPicture;
  return Sized(Le32(d + 18), magnitude, w, h);
}

bool IsStartOfFrame(uint8_t marker) {
  // C4, C8 and CC lie in the range but do not start a frame.
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the marker segments up to the first start-of-frame.
HeaderResult Jpeg(const uint8_t* d, size_t size, uint32_t* w, uint32_t* h) {
  size_t pos = 2;
  while (true) {
    while (pos < size && d[pos] == 0xFF && pos + 1 < size && d[pos + 1] == 0xFF) ++pos;  // fill bytes
    if (pos + 2 > size) return HeaderResult::NeedMore;
    if (d[pos] != 0xFF) return HeaderResult::NotAPicture;
    const uint8_t marker = d[pos + 1];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
      pos += 2;
      continue;
    }
    // A second start, the end, scan data or a stuffed zero ahead of any frame header means no size
    // can follow.
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || marker == 0x00) return HeaderResult::NotAPicture;
    if (pos + 4 > size) return HeaderResult::NeedMore;
    const uint32_t length = Be16(d + pos + 2);
    if (length < 2) return HeaderResult::NotAPicture;
    if (IsStartOfFrame(marker)) {
      // The length counts its own two bytes, then precision (1), height (2) and width (2), so 7 is
      // the least that reaches the width. Height comes first in the segment.
      if (length < 7) return HeaderResult::NotAPicture;
      if (pos + 9 > size) return HeaderResult::NeedMore;
      return Sized(Be16(d + pos + 7), Be16(d + pos + 5), w, h);
    }
    // A segment of length 16 at 2 leads to 20. This may land past the input, which the next round
    // reports as NeedMore.
    pos += 2 + length;
  }
}

}  // namespace

// The signature is not checked, so the caller must know the data is a GIF. The outputs are written
// only on true.
bool GifFirstFrameSize(const uint8_t* d, size_t size, uint32_t* width, uint32_t* height) {
  if (size < 13) return false;
  size_t pos = 13;
  // The low three bits give the table size: 7 means 3 << 8 = 768 bytes, 256 colours of three
  // bytes.
  if (d[10] & 0x80) pos += 3u << ((d[10] & 7) + 1);  // global colour table
  while (pos < size) {
    if (d[pos] == 0x2C) {  // image descriptor
      if (pos + 9 > size) return false;
      *width = Le16(d + pos + 5);
      *height = Le16(d + pos + 7);
      return true;
    }
    if (d[pos] != 0x21 || pos + 2 > size) return false;  // only extensions come before it
    pos += 2;
    while (pos < size && d[pos] != 0) pos += 1 + d[pos];  // data sub-blocks
    // Steps over the zero byte that ends the sub-blocks.
    ++pos;
  }
  return false;
}

HeaderResult ReadImageHeader(const uint8_t* data, size_t size, ImageKind* kind, uint32_t* width,
                             uint32_t* height) {
  *kind = ImageKind::Unknown;
  *width = *height = 0;
  if (data == nullptr || size == 0) return HeaderResult::NeedMore;
  HeaderResult result = HeaderResult::NotAPicture;
  if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) {
    *kind = ImageKind::Gif;
    result = size < 6 ? HeaderResult::NeedMore : Gif(data, size, width, height);
  } else if (StartsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) {
    *kind = ImageKind::Png;
    result = size < 8 ? HeaderResult::NeedMore : Png(data, size, width, height);
  } else if (StartsWith(data, size, "\xFF\xD8", 2)) {
    *kind = ImageKind::Jpeg;
    result = size < 2 ? HeaderResult::NeedMore : Jpeg(data, size, width, height);
  } else if (StartsWith(data, size, "BM", 2)) {
    *kind = ImageKind::Bmp;
    result = size < 2 ? HeaderResult::NeedMore : Bmp(data, size, width, height);
  }
  // A reader can still refuse data whose signature matched, so the kind is taken back. With
  // NeedMore it stays set.
  if (result == HeaderResult::NotAPicture) *kind = ImageKind::Unknown;
  return result;
}

}  // namespace plat::picture
