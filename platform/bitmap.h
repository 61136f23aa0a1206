// Bitmaps of rich text (internal): the records of a bitmap group, decoded
// into an indexed picture, and written back from one.
//
// Layout, as stored (canonical, little-endian; every record starts with its
// signature byte, a zero byte and a 32-bit length):
//   bitmap header (149), 38 bytes: 6 destination width and height, 10 crop
//     width and height (16-bit each), 14 flags, 16 and 18 reserved, 22 width,
//     24 height, 26 bits per pixel, 28 samples per pixel, 30 bits per sample,
//     32 segment count, 34 colour count, 36 pattern count.
//   bitmap segment (150): 6 eight reserved bytes, 14 scanline count, 16 data
//     size, 18 the data: whole scanlines, top first, each coded as
//       00nnnnnn            n literal pixels follow,
//       11nnnnnn p          n pixels of value p,
//       01000000 n k        n times the 8 pixels of pattern k;
//     a scanline ends exactly at the width.
//   colour table (151): 6 then one red, green, blue triple per colour.
//   pattern table (152): 6 then 24 bytes per pattern, of which the first 8
//     are the pattern's 8 pixels at 8 bits per pixel.
// The 18 bitmaps of the fixture notes are all 8 bits per pixel, one sample,
// with a colour table; pixels are colour indexes. Bitmaps of other depths
// are refused (ERR_IMAGE_FORMAT).
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "format/record_signatures.h"
#include "platform/types.h"

namespace plat::bitmap {

inline constexpr uint32_t kHeaderSize = 38;
inline constexpr uint32_t kSegmentHeaderSize = 18;
inline constexpr uint32_t kTableHeaderSize = 6;
inline constexpr uint32_t kPatternSize = 24;
inline constexpr uint32_t kGraphicSize = 28;

// Pictures past these are refused (ERR_IMAGE_TOO_LARGE).
inline constexpr uint32_t kMaxSide = 16384;
inline constexpr uint64_t kMaxPixels = uint64_t{1} << 25;

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// A picture of colour indexes, rows top first.
struct IndexedImage {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<Rgb> palette;     // 1 to 256 colours
  std::vector<uint8_t> pixels;  // width * height indexes below palette.size()
  int transparent = -1;         // a palette index shown as transparent, or -1
};

// The records of one bitmap group in canonical form, each with its header.
struct BitmapRecords {
  std::string_view header;
  std::vector<std::string_view> segments;  // in order
  std::string_view colors;
  std::string_view patterns;
};

// ERR_IMAGE_FORMAT for a damaged or unsupported group, ERR_IMAGE_TOO_LARGE
// past the limits.
[[nodiscard]] STATUS DecodeBitmap(const BitmapRecords& records, IndexedImage* image);

// Appends the records of a bitmap group for the picture (header, segments of
// whole scanlines holding at most about 10,240 bytes of data, colour table),
// each record followed by a zero byte when its length is odd.
void EncodeBitmap(const IndexedImage& image, std::vector<uint8_t>* out);

// Checks a picture's size against the limits.
[[nodiscard]] STATUS CheckImageSize(uint64_t width, uint64_t height);

}  // namespace plat::bitmap
