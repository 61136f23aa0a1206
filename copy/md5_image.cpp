// The digest of the image data of a graphic in a loaded record list.
#include <cstring>

#include "copy/copy.h"
#include "richtext/records/records.h"
#include "session/session.h"
#include "format/statuses.h"

namespace {

constexpr uint32_t kLargestDigestedImage = 512u << 20;

// The first image segment of the graphic whose header is the node.
cdrecord_info* FirstImageSegment(cdrecord_info* header) {
  cdrecord_info* node = header->next;
  if (node && node->record_type == kSigImageExtension) node = node->next;
  return node && node->record_type == kSigImageSegment ? node : nullptr;
}

// Adds n zero bytes: the data a header declares past its last segment.
void DigestZeros(MD5Context* ctx, uint32_t n) {
  static constexpr uint8_t kZeros[1u << 16] = {};
  for (; n > 0;) {
    const uint32_t take = n < sizeof kZeros ? n : uint32_t(sizeof kZeros);
    (void)MD5Update(ctx, kZeros, take);  // a constant block: never refused
    n -= take;
  }
}

}  // namespace

[[nodiscard]] plat::STATUS DigestImageRecord(cdrecord_info* image_header, char* digest_text) {
  uint32_t size = 0;
  if (!digest_text || !ImageDataSize(image_header, &size)) return kStatusBadInput;
  // Missing data counts as zeros; a damaged header declaring 512 MiB or more
  // would have the digest taken over that many of them.
  if (size >= kLargestDigestedImage) return kStatusBadInput;
  cdrecord_info* segment = FirstImageSegment(image_header);
  if (!segment) return kStatusBadInput;
  MD5Context ctx;
  (void)MD5Init(&ctx);  // a context on the stack: never refused
  uint32_t offset = 0;
  uint8_t chunk[kImagePeekSize];
  for (uint32_t left = size; left > 0;) {
    if (PeekImageSegmentBytes(&segment, &offset, chunk) == 0) {
      // The segments have ended: the rest are zeros, added in large blocks.
      DigestZeros(&ctx, left);
      break;
    }
    const uint32_t take = left < kImagePeekSize ? left : kImagePeekSize;
    (void)MD5Update(&ctx, chunk, take);  // a chunk on the stack: never refused
    left -= take;
  }
  return MD5Final(&ctx, digest_text);
}
