// Records of a picture's group for the picture and image map tests, laid
// out as the stored form has them.
#pragma once
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "tests/support/cd_records.h"
#include "tests/support/cd_records_render.h"

namespace picturetest {

using testsupport::Bytes;
using testsupport::ByteWriter;
using testsupport::HeaderForm;

// Builds the stored bytes of picture, image map and link records for tests. Each builder writes
// its fields in order into a ByteWriter and hands the body to Record together with the signature.
// Picture joins the pieces into a header followed by its segments, and GifBytes and ImageBytes
// supply data to put in them. The order, widths and zero runs are the layout itself, so a changed
// field shifts everything behind it.
inline Bytes Graphic(uint16_t width = 0, uint16_t height = 0, bool resized = false, bool pixels = false) {
  ByteWriter b;
  b.U16(width).U16(height).Zeros(12).U16(resized ? 1 : 0).U8(2).U8(pixels ? 1 : 0).Zeros(2);
  return testsupport::Record(153, b.bytes(), HeaderForm::Long);
}
// The size is that of the whole picture, summed over its segments, as Picture passes it.
inline Bytes ImageHeader(uint16_t type, uint16_t width, uint16_t height, uint32_t size) {
  ByteWriter b;
  b.U16(type).U16(width).U16(height).U32(size).U32(1).Zeros(8);
  return testsupport::Record(125, b.bytes(), HeaderForm::Long);
}
inline Bytes Segment(const Bytes& data) {
  ByteWriter b;
  // The true size comes first, then the size rounded up to even: 5 bytes are stored as 5 and 6,
  // followed by one zero. Both are 16 bits wide, which bounds the data of one segment.
  b.U16(uint16_t(data.size())).U16(uint16_t(data.size() + (data.size() & 1))).Raw(data);
  if (data.size() & 1) b.U8(0);
  return testsupport::Record(124, b.bytes(), HeaderForm::Long);
}
// A picture's image data in segments of at most 10,240 bytes.
inline std::vector<Bytes> Picture(uint16_t type, const Bytes& data, uint16_t width = 0, uint16_t height = 0) {
  std::vector<Bytes> records{ImageHeader(type, width, height, uint32_t(data.size()))};
  // 25,000 bytes give segments of 10,240, 10,240 and 4,520. Empty data gives the header alone.
  for (size_t at = 0; at < data.size(); at += 10240)
    records.push_back(Segment(Bytes(data.begin() + long(at), data.begin() + long(std::min(data.size(), at + 10240)))));
  return records;
}
inline Bytes GifBytes(size_t size) {
  Bytes data(size);
  const char head[] = "GIF89a";
  // Behind the signature the bytes follow a fixed pattern, so lost or shifted data shows in a
  // comparison.
  for (size_t i = 0; i < size; ++i) data[i] = i < 6 ? uint8_t(head[i]) : uint8_t(i * 7 + 3);
  return data;
}
// Picture data that begins as a picture of the type does (1 GIF, 2 JPEG,
// 3 PNG), so that its bytes and its header agree.
inline Bytes ImageBytes(uint16_t type, size_t size) {
  Bytes data = GifBytes(size);
  static const uint8_t kJpegStart[] = {0xFF, 0xD8, 0xFF, 0xE0};
  // signature, then the header chunk of a 1 x 1 picture
  static const uint8_t kPngStart[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                      0,    0,   0,   1,   0,    0,    0,    1,    8, 2, 0, 0,  0};
  // The copies do not check the size: the data must have at least 4 bytes for type 2 and 29 for
  // type 3.
  if (type == 2) std::copy(std::begin(kJpegStart), std::end(kJpegStart), data.begin());
  if (type == 3) std::copy(std::begin(kPngStart), std::end(kPngStart), data.begin());
  return data;
}
inline Bytes AltText(const std::string& text) {
  ByteWriter b;
  b.U16(uint16_t(text.size())).Zeros(6).Text(text);
  return testsupport::Record(0xFFCA, b.bytes());
}
inline Bytes MapRecord(const std::string& name) {
  ByteWriter b;
  b.U16(0).U16(0).U16(uint16_t(name.size())).Zeros(24).Text(name);
  return testsupport::Record(0xFFF4, b.bytes());
}
inline Bytes Area(uint16_t shape, std::initializer_list<int32_t> numbers) {
  ByteWriter b;
  b.U16(0).U16(0).U16(shape).Zeros(20);
  // Shape 3 stores its number of points, half the numbers given: six numbers make 3. Other shapes
  // have no count and are filled up with zeros to four values.
  if (shape == 3) b.U16(uint16_t(numbers.size() / 2));
  for (int32_t n : numbers) b.U32(uint32_t(n));
  if (shape != 3) for (size_t i = numbers.size(); i < 4; ++i) b.U32(0);
  return testsupport::Record(0xFFF5, b.bytes());
}
inline Bytes UrlLink(const std::string& url) {
  ByteWriter b;
  b.U32(0).U16(1).U16(0).U16(uint16_t(url.size())).U16(0).U16(0).Zeros(8).Text(url);
  return testsupport::Record(0xFFF6, b.bytes());
}
// Shares its signature with UrlLink; the two words after the flags tell them apart, and eight more
// zero bytes stand before the name.
inline Bytes ImageResource(const std::string& name, uint32_t flags = 0) {
  ByteWriter b;
  b.U32(flags).U16(3).U16(19).U16(uint16_t(name.size())).U16(0).U16(0).Zeros(8).U32(0).U32(0).Text(name);
  return testsupport::Record(0xFFF6, b.bytes());
}

}  // namespace picturetest
