// Reading the image data that runs across image segment records.
#pragma once
#include <cstdint>

struct cdrecord_info;

inline constexpr uint32_t kImagePeekSize = 64;

// Copies the next 64 bytes of image data from the image segment (124) at
// *node, from *offset within its data, on across the segments that follow;
// zero-fills when the data ends. Moves *node and *offset past what it took
// and returns the number of bytes copied.
uint16_t PeekImageSegmentBytes(cdrecord_info** node, uint32_t* offset, uint8_t* buffer);
