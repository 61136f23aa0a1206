// Reading the image data that runs across image segment records.
//
// A segment cursor is a node and a position within that record: the first
// image byte of a segment (124) stands at position 10, after its head, and a
// position of 0 is read as 10. A segment's bytes end at 10 + its data size
// (the pad byte of an odd size is never read); the cursor then moves to the
// next node, and stops there with position 0 when that node is missing or is
// no image segment.
#pragma once
#include <cstdint>

struct cdrecord_info;

inline constexpr uint32_t kImagePeekSize = 64;

// Copies the next 64 bytes of image data from the cursor, zero-filling what
// the data does not fill; moves the cursor past them. The number copied.
uint16_t PeekImageSegmentBytes(cdrecord_info** node, uint32_t* position, uint8_t* block);
// The next block of n bytes: when more than n bytes are left in the current
// segment, *bytes points into it and the answer is the largest multiple of n
// up to what is left (at most 64,382, at least n); else the bytes are copied
// across segments into `buffer` (n bytes, zero-filled past the data) and the
// answer is the number copied (below n at the end of the data).
uint32_t ReadImageSegmentBytes(uint32_t n, cdrecord_info** node, uint32_t* position, const uint8_t** bytes,
                               uint8_t* buffer);

// Reads the next image byte from the cursor into *byte and moves past it:
// 1, or 0 (and *byte 0) when the data has ended.
uint16_t ReadImageSegmentByte(cdrecord_info** node, uint32_t* position, uint8_t* byte);

// Clock readings kept beside the cursor: the platform's millisecond count as
// seconds, and the processor time the process has used, in clock ticks.
double ImageClockSeconds();
double ImageProcessTime();
// Kept for callers that reset the cursor module: nothing to do, answers 0.
uint16_t ImageSegmentsReset();

// The first image segment of the picture at or after the node: the first
// bitmap or image header found before any text, paragraph or paragraph
// reference must be an image header followed by a segment, or by a PNG
// header (82) and then a segment. Null otherwise.
const cdrecord_info* FindImageSegments(const cdrecord_info* node);
// The image bytes of one segment record (its data size, bounded by the
// record; never the pad byte).
uint32_t ImageSegmentDataSize(const cdrecord_info* segment);
// The first bitmap header (149) or image header (125) at or after the node;
// null at a text, paragraph or paragraph reference record first, or at the
// end of the list.
const cdrecord_info* FindPictureHeader(const cdrecord_info* node);

// The image type of the picture whose image header (125) is given, as its
// data shows it: image_header::kGif, kJpeg or kPng by the first bytes of its
// image segments; the type the header stores when the data is none of them
// (kJpeg for a record that is no image header).
uint16_t ImageTypeOfData(const cdrecord_info* header);
