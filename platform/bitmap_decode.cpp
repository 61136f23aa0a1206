// Decoding the records of a bitmap group into an indexed picture.
#include <cstring>
#include <vector>

#include "platform/bitmap.h"
#include "platform/status.h"

namespace plat::bitmap {
namespace {

// Turns the stored records of a bitmap group into a palette and one index byte per pixel.
// DecodeBitmap reads the header first, because its size and its colour and pattern counts bound
// the later steps, then the palette, then the segments, each through its own ScanlineReader. Pixel
// values are compared with the palette only once the whole picture is decoded. On an error the
// palette and pixels may already have changed, while width, height and transparent are set only on
// success.
uint16_t U16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

struct Header {
  uint32_t width, height, bits_per_pixel, samples, bits_per_sample, colors, patterns;
};

[[nodiscard]] STATUS ReadHeader(std::string_view record, Header* h) {
  // U16 does no bounds check of its own, so this size test is what makes the fixed offsets below
  // readable; a longer record is accepted.
  if (record.size() < kHeaderSize) return ERR_IMAGE_FORMAT;
  *h = Header{U16(record, 22), U16(record, 24), U16(record, 26), U16(record, 28),
              U16(record, 30), U16(record, 34), U16(record, 36)};
  if (h->width == 0 || h->height == 0) return ERR_IMAGE_FORMAT;
  // The limits are applied before pixel memory is reserved: 16384 by 2048 is exactly kMaxPixels
  // and passes, 16384 by 2049 does not.
  STATUS status = CheckImageSize(h->width, h->height);
  if (status != NOERROR) return status;
  if (h->bits_per_pixel != 8 || h->samples != 1 || h->bits_per_sample != 8) return ERR_IMAGE_FORMAT;
  if (h->colors == 0 || h->colors > 256) return ERR_IMAGE_FORMAT;
  return NOERROR;
}

[[nodiscard]] STATUS ReadPalette(std::string_view record, uint32_t colors, std::vector<Rgb>* palette) {
  // The header's count, not the record's length, decides the palette size: 256 colours need 6 +
  // 768 = 774 bytes.
  if (record.size() < kTableHeaderSize + 3 * colors) return ERR_IMAGE_FORMAT;
  palette->resize(colors);
  for (uint32_t i = 0; i < colors; ++i) {
    const char* p = record.data() + kTableHeaderSize + 3 * i;
    (*palette)[i] = Rgb{static_cast<uint8_t>(p[0]), static_cast<uint8_t>(p[1]), static_cast<uint8_t>(p[2])};
  }
  return NOERROR;
}

// Decodes one scanline from data[*pos] into row; ERR_IMAGE_FORMAT when the
// codes run out or pass the width.
class ScanlineReader {
 public:
  ScanlineReader(std::string_view data, std::string_view patterns, uint32_t pattern_count)
      : data_(data), patterns_(patterns), pattern_count_(pattern_count) {}

  [[nodiscard]] STATUS Read(uint8_t* row, uint32_t width) {
    uint32_t x = 0;
    while (x < width) {
      // Each pass uses up at least the code byte, so codes with a count of zero, which leave x
      // where it is, still reach the end of the data and stop here.
      if (pos_ >= data_.size()) return ERR_IMAGE_FORMAT;
      const uint8_t code = static_cast<uint8_t>(data_[pos_++]);
      // The top two bits choose the coding and the low six give the count: 0xC5 is a run of 5,
      // 0x05 is 5 literals, and 0x40 is the one valid pattern code.
      const uint32_t n = code & 0x3F;
      STATUS status = NOERROR;
      switch (code >> 6) {
        case 0: status = Literal(row, width, &x, n); break;
        case 3: status = Run(row, width, &x, n); break;
        case 1: status = n == 0 ? Pattern(row, width, &x) : STATUS{ERR_IMAGE_FORMAT}; break;
        default: status = ERR_IMAGE_FORMAT; break;
      }
      if (status != NOERROR) return status;
    }
    return NOERROR;
  }

 private:
  [[nodiscard]] STATUS Literal(uint8_t* row, uint32_t width, uint32_t* x, uint32_t n) {
    // x never passes width and pos_ never passes the data's size, so neither unsigned subtraction
    // can wrap.
    if (n > width - *x || n > data_.size() - pos_) return ERR_IMAGE_FORMAT;
    std::memcpy(row + *x, data_.data() + pos_, n);
    pos_ += n;
    *x += n;
    return NOERROR;
  }
  [[nodiscard]] STATUS Run(uint8_t* row, uint32_t width, uint32_t* x, uint32_t n) {
    if (n > width - *x || pos_ >= data_.size()) return ERR_IMAGE_FORMAT;
    std::memset(row + *x, static_cast<uint8_t>(data_[pos_++]), n);
    *x += n;
    return NOERROR;
  }
  [[nodiscard]] STATUS Pattern(uint8_t* row, uint32_t width, uint32_t* x) {
    if (data_.size() - pos_ < 2) return ERR_IMAGE_FORMAT;
    const uint32_t count = static_cast<uint8_t>(data_[pos_]);
    const uint32_t which = static_cast<uint8_t>(data_[pos_ + 1]);
    pos_ += 2;
    // The count is in whole patterns, so a count of 3 fills 24 pixels; a pattern reaching past the
    // width is refused, not clipped.
    if (which >= pattern_count_ || uint64_t{count} * 8 > width - *x) return ERR_IMAGE_FORMAT;
    // Entries are 24 bytes apart although only 8 are copied, so pattern 2 starts at 6 + 48 = 54.
    const char* pattern = patterns_.data() + kTableHeaderSize + kPatternSize * which;
    for (uint32_t i = 0; i < count; ++i, *x += 8) std::memcpy(row + *x, pattern, 8);
    return NOERROR;
  }

  std::string_view data_;
  std::string_view patterns_;
  uint32_t pattern_count_;
  size_t pos_ = 0;
};

[[nodiscard]] STATUS DecodeSegments(const BitmapRecords& records, const Header& h, IndexedImage* image) {
  // Without a pattern table the count stays 0 whatever the header says, and the reader then
  // refuses every pattern code.
  uint32_t patterns = 0;
  if (!records.patterns.empty()) {
    patterns = h.patterns;
    if (records.patterns.size() < kTableHeaderSize + uint64_t{kPatternSize} * patterns)
      return ERR_IMAGE_FORMAT;
  }
  // Each scanline is added as it is read (a read fills its whole width):
  // its row is cleared while still in the cache, just before the read,
  // instead of the whole picture being cleared up front.
  std::vector<uint8_t>& pixels = image->pixels;
  pixels.clear();
  // With the full size reserved, the resize for each scanline never has to move the rows already
  // decoded.
  pixels.reserve(size_t{h.width} * h.height);
  uint32_t y = 0;
  for (std::string_view segment : records.segments) {
    if (segment.size() < kSegmentHeaderSize) return ERR_IMAGE_FORMAT;
    const uint32_t lines = U16(segment, 14), data_size = U16(segment, 16);
    // y never exceeds the height, so the subtraction gives the rows still missing; a segment
    // claiming more would grow the picture past its header size.
    if (data_size > segment.size() - kSegmentHeaderSize || lines > h.height - y) return ERR_IMAGE_FORMAT;
    // A new reader starts at the segment's first data byte, so a scanline cannot continue from one
    // segment into the next.
    ScanlineReader reader(segment.substr(kSegmentHeaderSize, data_size), records.patterns, patterns);
    for (uint32_t i = 0; i < lines; ++i, ++y) {
      const size_t row = pixels.size();
      pixels.resize(row + h.width);
      STATUS status = reader.Read(pixels.data() + row, h.width);
      if (status != NOERROR) return status;
    }
  }
  // Surplus rows were refused in the loop; this catches segments that together hold too few.
  return y == h.height ? NOERROR : ERR_IMAGE_FORMAT;
}

}  // namespace

[[nodiscard]] STATUS CheckImageSize(uint64_t width, uint64_t height) {
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) return ERR_IMAGE_TOO_LARGE;
  return NOERROR;
}

[[nodiscard]] STATUS DecodeBitmap(const BitmapRecords& records, IndexedImage* image) {
  Header h;
  STATUS status = ReadHeader(records.header, &h);
  if (status != NOERROR) return status;
  if (records.colors.empty()) return ERR_IMAGE_FORMAT;
  status = ReadPalette(records.colors, h.colors, &image->palette);
  if (status == NOERROR) status = DecodeSegments(records, h, image);
  if (status != NOERROR) return status;
  // Literals, runs and patterns are copied unchecked, so this pass is what guarantees that each
  // pixel can index the palette.
  for (uint8_t index : image->pixels)
    if (index >= h.colors) return ERR_IMAGE_FORMAT;
  image->width = h.width;
  image->height = h.height;
  image->transparent = -1;
  return NOERROR;
}

}  // namespace plat::bitmap
