// Pixel sizes of GIF, JPEG and PNG pictures, and of pictures held as records.
#include "copy/image_size.h"

#include <cstdlib>
#include <cstring>

#include "copy/copy_services.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace imagesize {
namespace {

// Ten bytes reach just past the screen height, whose two bytes stand at offsets 8 and 9.
constexpr size_t kGifHeader = 10;
constexpr size_t kJpegStart = 2;
constexpr size_t kJpegTail = 10;
constexpr size_t kPngHeader = 24;
constexpr uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

uint16_t BigEndian16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
// Each byte is widened before its shift, since a first byte of 0x80 or more shifted by 24 would
// not fit a signed int.
uint32_t BigEndian32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// 0xC5 shows the difference between the modes: it is refused with kFirstFour and accepted with
// kAll.
bool IsFrameMarker(uint8_t code, FrameMarkers markers) {
  if (code >= 0xC0 && code <= 0xC3) return true;
  if (markers == FrameMarkers::kFirstFour) return false;
  // 0xC4 (Huffman tables), 0xC8 (reserved) and 0xCC (arithmetic coding) are no frames.
  return code >= 0xC5 && code <= 0xCF && code != 0xC8 && code != 0xCC;
}

}  // namespace

bool GifScreenSize(const uint8_t* data, size_t size, uint16_t* width, uint16_t* height, bool check_signature) {
  if (!data || size < kGifHeader) return false;
  if (check_signature && std::memcmp(data, "GIF", 3) != 0) return false;
  *width = uint16_t(data[6] | data[7] << 8);
  *height = uint16_t(data[8] | data[9] << 8);
  return true;
}

bool JpegFrameSize(const uint8_t* data, size_t size, FrameMarkers markers, uint16_t* width, uint16_t* height) {
  // Sizes of 12 or less end here, which also keeps the unsigned size - kJpegTail below from
  // wrapping.
  if (!data || size <= kJpegStart + kJpegTail) return false;
  size_t at = kJpegStart;
  while (at < size - kJpegTail) {
    if (data[at] != 0xFF) {
      ++at;
      continue;
    }
    // A marker may be preceded by several 0xFF fill bytes, so the code is the first byte that
    // differs.
    size_t code = at + 1;
    while (code < size && data[code] == 0xFF) ++code;
    // The width's low byte is at code + 7, so this one check covers the frame fields and the
    // segment length read further down.
    if (code + 7 >= size) return false;
    if (IsFrameMarker(data[code], markers)) {
      *height = BigEndian16(data + code + 4);
      *width = BigEndian16(data + code + 6);
      return true;
    }
    // The length counts its own two bytes but not the marker. With FF E0 00 10 at offset 2, code
    // is 3 and the scan goes on at 3 + 1 + 16 = 20. Even a length of 0 moves past the code, so the
    // loop ends.
    at = code + 1 + BigEndian16(data + code + 1);
  }
  return false;
}

bool PngSize(const uint8_t* data, size_t size, uint16_t* width, uint16_t* height, bool* ihdr) {
  // The 24 bytes are the signature (8), the chunk's length and type (4 each) and its two sides (4
  // each). A first chunk that is not IHDR still gives true, so a caller that cares must look at
  // *ihdr.
  if (!data || size < kPngHeader || std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0) return false;
  *ihdr = std::memcmp(data + 12, "IHDR", 4) == 0;
  *width = HeldPngSide(data + 16);
  *height = HeldPngSide(data + 20);
  return true;
}

uint16_t HeldPngSide(const uint8_t* bytes) {
  // Bytes 00 01 00 00 make 65,536, which is returned as 65,535; a plain cast would give 0.
  const uint32_t side = BigEndian32(bytes);
  return side > 0xFFFF ? uint16_t{0xFFFF} : uint16_t(side);
}

uint16_t HeldDecimalSize(const char* text) {
  if (!text) return 0;
  const long long value = std::strtoll(text, nullptr, 10);  // saturates past its range
  return value < 0 ? 0 : value > 0xFFFF ? uint16_t{0xFFFF} : uint16_t(value);
}

}  // namespace imagesize

namespace {

constexpr uint16_t kDefaultSide = 100;

// Only a zero side is replaced, so a nonzero value the caller passes in serves as its own
// fallback.
void DefaultSides(uint16_t* width, uint16_t* height) {
  if (*width == 0) *width = kDefaultSide;
  if (*height == 0) *height = kDefaultSide;
}

// A 16-bit field of the record, or 0 when the record is too short for it.
uint16_t Field(const cdrecord_info* node, uint32_t offset) {
  // A field at offset 8 needs a record of at least 10 bytes. Callers read the resulting 0 as "not
  // given".
  return node->record_length >= offset + 2 ? ReadWord(node->data + offset) : 0;
}

// The pointers are the caller's own outputs, already holding fallbacks, so separate flags are
// needed to tell a side that was found from a default.
struct SizeWalk {
  uint16_t* width;
  uint16_t* height;
  bool width_known = false;
  bool height_known = false;
  uint16_t image_type = 0;

  bool Done() const { return width_known && height_known; }
  void TakeWidth(uint16_t value) {
    // A zero leaves both the fallback and the flag alone, so the walk goes on looking for this
    // side.
    if (!value) return;
    *width = value;
    width_known = true;
  }
  void TakeHeight(uint16_t value) {
    if (!value) return;
    *height = value;
    height_known = true;
  }
  void TakeBoth(uint16_t w, uint16_t h) {
    *width = w;
    *height = h;
    width_known = height_known = true;
  }
};

// The first segment's image bytes, bounded by the record.
void ReadSegment(const cdrecord_info* node, SizeWalk* walk) {
  // Without this check the unsigned subtraction below would wrap for a record shorter than its
  // head.
  if (node->record_length < image_segment::kHead) return;
  const uint8_t* data = node->data + image_segment::kHead;
  uint32_t size = Field(node, image_segment::kDataSize);
  if (size > node->record_length - image_segment::kHead) size = node->record_length - image_segment::kHead;
  uint16_t w = 0, h = 0;
  if (size >= 3 && std::memcmp(data, "GIF", 3) == 0) {
    walk->image_type = image_header::kGif;
    if (imagesize::GifScreenSize(data, size, &w, &h)) walk->TakeBoth(w, h);
    return;
  }
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
    walk->image_type = image_header::kPng;
    return;
  }
  if (imagesize::JpegFrameSize(data, size, imagesize::FrameMarkers::kAll, &w, &h)) walk->TakeBoth(w, h);
}

void ReadRecord(const cdrecord_info* node, SizeWalk* walk) {
  switch (node->record_type) {
    case kSigGraphic:
      // Destination sides count only when the resized field is nonzero. If both are given, the
      // walk ends here and a later header's sizes are not used.
      if (!Field(node, graphic::kResized)) return;
      walk->TakeWidth(Field(node, graphic::kDestWidth));
      walk->TakeHeight(Field(node, graphic::kDestHeight));
      return;
    case kSigImageHeader:
      walk->TakeWidth(Field(node, image_header::kWidth));
      walk->TakeHeight(Field(node, image_header::kHeight));
      walk->image_type = Field(node, image_header::kType);
      return;
    case kSigBitmapHeader:
      walk->TakeWidth(Field(node, bitmap_header::kWidth));
      walk->TakeHeight(Field(node, bitmap_header::kHeight));
      return;
    case kSigImageSegment:
      // Once a type is known, from an image header or an earlier segment, segment bytes are no
      // longer examined.
      if (walk->image_type == 0) ReadSegment(node, walk);
      return;
    default:
      return;
  }
}

}  // namespace

uint16_t GetGIFSize(const void* gif, uint32_t length, uint16_t* width, uint16_t* height) {
  if (!width || !height) return kStatusBadArgument;
  DefaultSides(width, height);
  // The result can be ignored because the outputs are written only on success: data that is no GIF
  // leaves the fallback sides and still answers 0.
  imagesize::GifScreenSize(static_cast<const uint8_t*>(gif), length, width, height);
  return 0;
}

uint16_t GetGraphicSize(const cdrecord_info* node, uint16_t* width, uint16_t* height) {
  if (!width || !height) return kStatusBadArgument;
  DefaultSides(width, height);
  SizeWalk walk{width, height};
  // The walk stops at the first record that completes both sides. A null node or a list without
  // sizes leaves the fallbacks in place.
  for (; node && !walk.Done(); node = node->next) ReadRecord(node, &walk);
  return 0;
}
