// The type of a picture as its image data shows it: stored headers of real
// notes name PNG data a JPEG, and readers go by the bytes.
#include "copy/image_segments.h"

#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "platform/image_header.h"
#include "richtext/records/records.h"

uint16_t ImageTypeOfData(const cdrecord_info* header) {
  if (!header || header->record_type != kSigImageHeader || header->record_length < image_header::kType + 2)
    return image_header::kJpeg;
  const uint16_t stored = ReadWord(header->data + image_header::kType);
  cdrecord_info* segment = const_cast<cdrecord_info*>(FindImageSegments(header));
  if (!segment) return stored;
  uint32_t position = 0;
  uint8_t block[kImagePeekSize];
  const uint16_t n = PeekImageSegmentBytes(&segment, &position, block);
  plat::picture::ImageKind kind = plat::picture::ImageKind::Unknown;
  uint32_t width = 0, height = 0;
  (void)plat::picture::ReadImageHeader(block, n, &kind, &width, &height);  // the kind is known from the first bytes
  switch (kind) {
    case plat::picture::ImageKind::Gif: return image_header::kGif;
    case plat::picture::ImageKind::Png: return image_header::kPng;
    case plat::picture::ImageKind::Jpeg: return image_header::kJpeg;
    default: return stored;
  }
}
