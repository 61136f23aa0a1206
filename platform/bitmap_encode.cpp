// Writing an indexed picture as the records of a bitmap group.
#include <algorithm>

#include "platform/bitmap.h"

namespace plat::bitmap {
namespace {

// Appends a picture to a byte vector as a header record, segment records and a colour table
// record. Each record is opened with zeroed fixed fields, filled, and then closed by FinishRecord,
// which writes its length. The segment count is known only after EncodeSegments, so EncodeBitmap
// goes back to the header for it. Records are addressed by offset, because the growing vector may
// move its memory.
constexpr size_t kSegmentData = 10240;  // a segment is closed before passing this
constexpr uint32_t kMaxCount = 63;

void Put16(std::vector<uint8_t>* out, size_t at, uint32_t value) {
  (*out)[at] = static_cast<uint8_t>(value);
  (*out)[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Starts a record with its header; FinishRecord fills in its length.
size_t BeginRecord(std::vector<uint8_t>* out, uint16_t signature, size_t fixed_size) {
  size_t start = out->size();
  out->resize(start + fixed_size, 0);
  (*out)[start] = static_cast<uint8_t>(signature);
  return start;
}

void FinishRecord(std::vector<uint8_t>* out, size_t start) {
  const uint32_t length = static_cast<uint32_t>(out->size() - start);
  for (int i = 0; i < 4; ++i) (*out)[start + 2 + i] = static_cast<uint8_t>(length >> (8 * i));
  // The padding byte is not part of the stored length: a table of 3 colours has length 15 but
  // takes 16 bytes. Record data must therefore be complete before this call.
  if (length & 1) out->push_back(0);
}

// Codes one scanline: runs of three or more equal pixels, literals between.
void EncodeScanline(const uint8_t* row, uint32_t width, std::vector<uint8_t>* out) {
  uint32_t x = 0;
  while (x < width) {
    uint32_t run = 1;
    while (x + run < width && run < kMaxCount && row[x + run] == row[x]) ++run;
    // A run costs two bytes, so a pair gains nothing over literals. Each count must also fit the
    // code's low six bits, hence the cap of 63.
    if (run >= 3) {
      out->push_back(static_cast<uint8_t>(0xC0 | run));
      out->push_back(row[x]);
      x += run;
      continue;
    }
    uint32_t start = x, n = 0;
    while (x < width && n < kMaxCount) {
      // Stops where three equal pixels begin, leaving them to the next pass as a run: A A B B B
      // becomes 02 A A, C3 B. The run test above has already failed at the first pixel, so n is at
      // least 1 and x moves on.
      if (x + 2 < width && row[x] == row[x + 1] && row[x] == row[x + 2]) break;
      ++x;
      ++n;
    }
    out->push_back(static_cast<uint8_t>(n));
    out->insert(out->end(), row + start, row + start + n);
  }
}

void EncodeSegments(const IndexedImage& image, std::vector<uint8_t>* out, uint32_t* segments) {
  std::vector<uint8_t> data, line;
  uint32_t lines = 0;
  auto flush = [&] {
    size_t start = BeginRecord(out, kSigBitmapSegment, kSegmentHeaderSize);
    Put16(out, start + 14, lines);
    Put16(out, start + 16, static_cast<uint32_t>(data.size()));
    out->insert(out->end(), data.begin(), data.end());
    FinishRecord(out, start);
    ++*segments;
    data.clear();
    lines = 0;
  };
  for (uint32_t y = 0; y < image.height; ++y) {
    line.clear();
    EncodeScanline(image.pixels.data() + size_t{y} * image.width, image.width, &line);
    // Scanlines are never split, so the segment is closed before a line that would overfill it. A
    // line longer than the limit goes into an empty segment by itself.
    if (lines > 0 && data.size() + line.size() > kSegmentData) flush();
    data.insert(data.end(), line.begin(), line.end());
    ++lines;
  }
  if (lines > 0) flush();
}

}  // namespace

void EncodeBitmap(const IndexedImage& image, std::vector<uint8_t>* out) {
  const size_t header = BeginRecord(out, kSigBitmapHeader, kHeaderSize);
  // The length is already final at 38, which is even, so closing the record before its fields are
  // set adds no padding.
  FinishRecord(out, header);
  Put16(out, header + 22, image.width);
  Put16(out, header + 24, image.height);
  Put16(out, header + 26, 8);
  Put16(out, header + 28, 1);
  Put16(out, header + 30, 8);
  Put16(out, header + 34, static_cast<uint32_t>(image.palette.size()));
  uint32_t segments = 0;
  EncodeSegments(image, out, &segments);
  Put16(out, header + 32, segments);
  const size_t colors = BeginRecord(out, kSigBitmapColourTable, kTableHeaderSize);
  for (const Rgb& c : image.palette) out->insert(out->end(), {c.r, c.g, c.b});
  FinishRecord(out, colors);
}

}  // namespace plat::bitmap
