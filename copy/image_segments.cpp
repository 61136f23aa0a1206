// Image data across image segment records: the segment cursor and the copy
// of a whole picture's bytes.
#include "copy/image_segments.h"

#include <cstring>
#include <ctime>

#include "copy/copy_services.h"
#include "platform/clock.h"
#include "richtext/records/records.h"

namespace {

constexpr uint32_t kLongestHandOut = 64382;

bool IsSegment(const cdrecord_info* node) { return node && node->record_type == kSigImageSegment; }

// Where the segment's image bytes end (its data size after the head,
// bounded by the record itself).
uint32_t SegmentEnd(const cdrecord_info* node) {
  if (node->record_length < image_segment::kHead) return image_segment::kHead;
  const uint32_t size = ReadWord(node->data + image_segment::kDataSize);
  const uint32_t room = node->record_length - image_segment::kHead;
  return image_segment::kHead + (size < room ? size : room);
}

// Brings the cursor to a byte that can be read: a position of 0 is the first
// image byte; at the end of a segment it moves on, and stops with position 0
// when the next node is no segment. False when no byte is left.
bool Settle(cdrecord_info** node, uint32_t* position) {
  while (IsSegment(*node)) {
    if (*position < image_segment::kHead) *position = image_segment::kHead;
    if (*position < SegmentEnd(*node)) return true;
    *node = (*node)->next;
    *position = 0;
  }
  return false;
}

// Copies up to n bytes from the cursor across segments; zero-fills the rest.
uint32_t CopyAcross(uint32_t n, cdrecord_info** node, uint32_t* position, uint8_t* buffer) {
  std::memset(buffer, 0, n);
  uint32_t copied = 0;
  while (copied < n && Settle(node, position)) {
    uint32_t take = SegmentEnd(*node) - *position;
    if (take > n - copied) take = n - copied;
    std::memcpy(buffer + copied, (*node)->data + *position, take);
    copied += take;
    *position += take;
  }
  if (copied < n) Settle(node, position);  // a cursor at the end stops where the data stops
  return copied;
}

}  // namespace

const cdrecord_info* FindPictureHeader(const cdrecord_info* node) {
  for (; node; node = node->next) {
    const uint16_t s = node->record_type;
    if (s == kSigBitmapHeader || s == kSigImageHeader) return node;
    if (s == kSigText || s == kSigParagraph || s == kSigPabReference) return nullptr;
  }
  return nullptr;
}

uint16_t PeekImageSegmentBytes(cdrecord_info** node, uint32_t* position, uint8_t* block) {
  return uint16_t(CopyAcross(kImagePeekSize, node, position, block));
}

uint16_t ReadImageSegmentByte(cdrecord_info** node, uint32_t* position, uint8_t* byte) {
  return uint16_t(CopyAcross(1, node, position, byte));
}

double ImageClockSeconds() { return double(plat::ClockTicks()) / 1000.0; }

double ImageProcessTime() { return double(std::clock()); }

uint16_t ImageSegmentsReset() { return 0; }

uint32_t ReadImageSegmentBytes(uint32_t n, cdrecord_info** node, uint32_t* position, const uint8_t** bytes,
                               uint8_t* buffer) {
  if (n == 0) return 0;
  if (Settle(node, position)) {
    const uint32_t left = SegmentEnd(*node) - *position;
    if (n < left) {
      const uint32_t limit = left < kLongestHandOut ? left : kLongestHandOut;
      uint32_t result = limit / n * n;
      if (result < n) result = n;
      *bytes = (*node)->data + *position;
      *position += result;
      return result;
    }
  }
  *bytes = buffer;
  return CopyAcross(n, node, position, buffer);
}

const cdrecord_info* FindImageSegments(const cdrecord_info* node) {
  const cdrecord_info* header = FindPictureHeader(node);
  if (!header || header->record_type != kSigImageHeader) return nullptr;
  const cdrecord_info* next = header->next;
  if (next && next->record_type == kSigImageExtension) next = next->next;
  return IsSegment(next) ? next : nullptr;
}

uint32_t CopyImageSegments(const cdrecord_info* node, void* buffer, uint32_t expected) {
  if (!node || !buffer || expected == 0) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  const cdrecord_info* first = FindImageSegments(node);
  uint32_t total = 0;
  bool too_long = false;
  for (const cdrecord_info* s = first; IsSegment(s) && !too_long; s = s->next) {
    const uint32_t size = SegmentEnd(s) - image_segment::kHead;
    too_long = size > expected - total;
    if (too_long) break;
    std::memcpy(out + total, s->data + image_segment::kHead, size);
    total += size;
  }
  if (first && !too_long && total == expected) {
    out[total] = 0;
    return total;
  }
  std::memset(out, 0, total);
  return 0;
}

uint32_t ImageSegmentDataSize(const cdrecord_info* segment) { return SegmentEnd(segment) - image_segment::kHead; }
