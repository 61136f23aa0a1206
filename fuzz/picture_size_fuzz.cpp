// Fuzz entry point for the picture sizes read from GIF, JPEG and PNG bytes,
// and for the picture held as records: the input is the image data of one
// image segment after a graphic and an image header of unknown type. Sizes
// are read and the data is copied whole and through the segment cursor (in
// blocks and byte by byte); nothing may be read past the input, and the
// copies must equal it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "copy/copy.h"
#include "copy/image_size.h"
#include "richtext/records/records.h"

namespace {

cdrecord_info Node(std::vector<uint8_t>& bytes, uint16_t type) {
  cdrecord_info node{};
  node.record_type = type;
  node.record_length = uint32_t(bytes.size());
  node.data = bytes.data();
  return node;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 10240) return 0;
  const std::vector<uint8_t> input(data, data + size);  // exact size, so ASan sees any overread
  uint16_t w = 0, h = 0;
  bool ihdr = false;
  imagesize::GifScreenSize(input.data(), input.size(), &w, &h, false);
  imagesize::JpegFrameSize(input.data(), input.size(), imagesize::FrameMarkers::kFirstFour, &w, &h);
  imagesize::JpegFrameSize(input.data(), input.size(), imagesize::FrameMarkers::kAll, &w, &h);
  imagesize::PngSize(input.data(), input.size(), &w, &h, &ihdr);
  (void)GetGIFSize(input.data(), uint32_t(input.size()), &w, &h);  // fuzzed bytes are rarely a GIF

  std::vector<uint8_t> graphic(28, 0), header(28, 0), segment(10 + size + (size & 1), 0);
  WriteWord(graphic.data(), kSigGraphic);
  WriteWord(header.data(), kSigImageHeader);
  WriteWord(segment.data(), kSigImageSegment);
  WriteDword(segment.data() + 2, uint32_t(segment.size()));
  WriteWord(segment.data() + 6, uint16_t(size));
  if (size) std::memcpy(segment.data() + 10, data, size);
  cdrecord_info nodes[3] = {Node(graphic, kSigGraphic), Node(header, kSigImageHeader), Node(segment, kSigImageSegment)};
  nodes[0].next = &nodes[1];
  nodes[1].next = &nodes[2];
  nodes[1].prev = &nodes[0];
  nodes[2].prev = &nodes[1];
  w = h = 0;
  if (GetGraphicSize(&nodes[0], &w, &h) != 0) std::abort();

  std::vector<uint8_t> whole(size + 1);
  const uint32_t copied = CopyImageSegments(&nodes[0], whole.data(), uint32_t(size));
  if (size && (copied != size || std::memcmp(whole.data(), data, size) != 0)) std::abort();
  cdrecord_info* cursor = &nodes[2];
  uint32_t position = 0;
  uint8_t block[64];
  std::vector<uint8_t> read;
  for (uint16_t got; (got = PeekImageSegmentBytes(&cursor, &position, block)) != 0;) read.insert(read.end(), block, block + got);
  if (read != input) std::abort();
  cursor = &nodes[2];
  position = 0;
  read.clear();
  for (uint8_t byte = 0; ReadImageSegmentByte(&cursor, &position, &byte) == 1;) read.push_back(byte);
  if (read != input) std::abort();
  return 0;
}
