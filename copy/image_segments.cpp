// Image data across image segment records.
#include "copy/image_segments.h"

#include <cstring>

#include "richtext/records/records.h"

namespace {

constexpr uint32_t kSegmentDataOffset = 10;
constexpr uint32_t kSegmentSizeOffset = 6;

// The data bytes a segment record holds, bounded by the record itself.
uint32_t SegmentDataSize(const cdrecord_info* node) {
  if (node->record_length < kSegmentDataOffset) return 0;
  const uint32_t size = ReadWord(node->data + kSegmentSizeOffset);
  const uint32_t room = node->record_length - kSegmentDataOffset;
  return size < room ? size : room;
}

}  // namespace

uint16_t PeekImageSegmentBytes(cdrecord_info** node, uint32_t* offset, uint8_t* buffer) {
  std::memset(buffer, 0, kImagePeekSize);
  uint32_t copied = 0;
  while (copied < kImagePeekSize && *node && (*node)->record_type == kSigImageSegment) {
    const uint32_t size = SegmentDataSize(*node);
    if (*offset >= size) {
      *node = (*node)->next;
      *offset = 0;
      continue;
    }
    uint32_t take = size - *offset;
    if (take > kImagePeekSize - copied) take = kImagePeekSize - copied;
    std::memcpy(buffer + copied, (*node)->data + kSegmentDataOffset + *offset, take);
    copied += take;
    *offset += take;
  }
  return uint16_t(copied);
}
