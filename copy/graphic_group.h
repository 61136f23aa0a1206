// The records of a picture's group, written through a record writer: the
// graphic record, the image header, the PNG header, the image segments and
// the optional alternative text, border, spacing attributes and alignment.
#pragma once
#include <cstdint>

#include "platform/types.h"

class RAZAviZiredod;
struct cdwriter_info;

namespace graphicgroup {

inline constexpr uint32_t kSegmentBlockSize = 10250;  // a segment's head and at most 10,240 bytes

// The segments that hold `length` bytes of image data.
uint32_t SegmentCount(uint32_t length);

// Sizes of the group's records.
struct PictureSize {
  uint16_t width = 0;
  uint16_t height = 0;
};

// The optional records' texts (any may be null).
struct Extras {
  const char* alt_text = nullptr;
  const char* alignment = nullptr;
  const char* hspace = nullptr;
  const char* vspace = nullptr;
  const char* border_width = nullptr;  // a decimal number at its start
  const char* border_spec = nullptr;   // the border parser's property string
};

// "left" or "right" (case ignored): the picture floats.
bool AlignmentFloats(const char* alignment);
// 0 when every text fits the scratch area its record is composed in, else
// 257 (longer texts are refused, never cut).
[[nodiscard]] plat::STATUS CheckExtras(const Extras& extras);

[[nodiscard]] plat::STATUS WriteGraphic(cdwriter_info* writer, PictureSize destination, bool floats);
[[nodiscard]] plat::STATUS WriteImageHeader(cdwriter_info* writer, uint16_t type, PictureSize size, uint32_t data_size,
                              uint32_t segments);
[[nodiscard]] plat::STATUS WritePngHeader(cdwriter_info* writer, uint32_t data_size, uint32_t segments);
// One segment record holding `count` bytes (at most 10,240), composed in the
// block of kSegmentBlockSize bytes.
[[nodiscard]] plat::STATUS WriteSegment(cdwriter_info* writer, uint8_t* block, const uint8_t* data, uint32_t count);
// Every segment of the bytes, composed in a block of the writer's session.
[[nodiscard]] plat::STATUS WriteSegments(cdwriter_info* writer, const uint8_t* data, uint32_t length);

// The optional records, in their order: alternative text, border (when
// `border` is set), spacing attributes, alignment.
[[nodiscard]] plat::STATUS WriteExtras(cdwriter_info* writer, const Extras& extras, bool border);

}  // namespace graphicgroup
