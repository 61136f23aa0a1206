// The records of a picture's group.
#include "copy/graphic_group.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "copy/image_size.h"
#include "richtext/construct/construct.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace graphicgroup {
namespace {

// Composes each record of a picture's group in a buffer and appends it through the caller's
// writer. The caller sets the order: CheckExtras before the first record, then WriteGraphic,
// WriteImageHeader, WritePngHeader for a PNG, WriteSegments and WriteExtras. The headers come
// before the data, so the caller takes their segment count from SegmentCount, which divides by the
// same limit that WriteSegments cuts by. A nonzero status ends the step that met it, and nothing
// here takes back records already appended.
constexpr uint32_t kPlacementLength = 4;
constexpr uint16_t kFloatLeft = 1;
constexpr uint16_t kFloatRight = 2;
constexpr uint16_t kAlignTop = 2;
constexpr uint16_t kAlignMiddle = 1;
constexpr uint16_t kAlignBottom = 5;
constexpr uint16_t kBorderSolid = 1;
constexpr uint16_t kColourIsRgb = 1;
constexpr uint32_t kBorderLength = 58;
constexpr uint32_t kBorderStyle = 8;
constexpr uint32_t kBorderColourFlags = 42;

uint32_t Length(const char* text) { return text ? uint32_t(std::strlen(text)) : 0; }
bool Given(const char* text) { return text && *text; }

// The attribute text: "hspace='%s' " and "vspace='%s'", each when given.
std::string SpacingText(const char* hspace, const char* vspace) {
  std::string text;
  // Only the pointer is tested, so an empty text still counts as given. With "5" and "3" the
  // result is hspace='5' vspace='3', 21 characters; with "5" alone the trailing space stays,
  // giving 11.
  if (hspace) text += "hspace='" + std::string(hspace) + "' ";
  if (vspace) text += "vspace='" + std::string(vspace) + "'";
  return text;
}

// The vertical alignment a text names: "top", "middle", "bottom" anywhere
// in it, in that order; 0 for none.
uint16_t VerticalAlignment(const char* alignment) {
  if (FindNoCase(alignment, "top")) return kAlignTop;
  if (FindNoCase(alignment, "middle")) return kAlignMiddle;
  if (FindNoCase(alignment, "bottom")) return kAlignBottom;
  return 0;
}

// Compares whole texts, so "left side" is not "left". Both lengths are taken with strlen, so
// callers must rule out null first.
bool Equals(const char* text, const char* word) {
  return EqualsNoCase(text, std::strlen(text), word, std::strlen(word));
}

// Appends at most one record: "left" and "right" become a float position, any other text is
// searched for a vertical alignment. A text that names neither writes nothing and still returns 0.
[[nodiscard]] plat::STATUS WriteAlignment(cdwriter_info* writer, const char* alignment) {
  if (!alignment) return 0;
  uint16_t signature = kSigFloatPosition;
  uint16_t value = 0;
  if (Equals(alignment, "left")) value = kFloatLeft;
  else if (Equals(alignment, "right")) value = kFloatRight;
  else {
    signature = kSigVerticalAlign;
    value = VerticalAlignment(alignment);
  }
  if (!value) return 0;
  // This short record form has the signature in byte 0 and the length in byte 1; the value word
  // follows at offset 2.
  uint8_t record[kPlacementLength] = {uint8_t(signature), uint8_t(kPlacementLength)};
  WriteWord(record + 2, value);
  return AppendCDRecord(record, signature, kPlacementLength, writer);
}

[[nodiscard]] plat::STATUS WriteSpacing(cdwriter_info* writer, const char* hspace, const char* vspace) {
  if (!hspace && !vspace) return 0;
  const std::string text = SpacingText(hspace, vspace);
  const uint32_t length = html_attributes::kHead + uint32_t(text.size());
  std::string record(length + 1, '\0');  // room for the pad byte of an odd length
  auto* bytes = reinterpret_cast<uint8_t*>(record.data());
  WriteWord(bytes, kSigHtmlAttributes);
  // The stored length leaves out the pad byte, while the append below includes it: a length of 31
  // is stored as 31 and appended as 32 bytes. The 16-bit casts rely on CheckExtras having bounded
  // the texts.
  WriteWord(bytes + kRecordLengthField, uint16_t(length));
  WriteWord(bytes + html_attributes::kOtherLength, uint16_t(text.size()));
  std::memcpy(bytes + html_attributes::kHead, text.data(), text.size());
  return AppendCDRecord(bytes, kSigHtmlAttributes, length + (length & 1), writer);
}

[[nodiscard]] plat::STATUS WriteBorder(cdwriter_info* writer, const char* width_text, const char* spec) {
  uint8_t record[kBorderLength] = {};
  WriteWord(record, kSigBorder);
  WriteWord(record + kRecordLengthField, uint16_t(kBorderLength));
  WriteWord(record + kBorderStyle, kBorderSolid);
  const uint16_t width = imagesize::HeldDecimalSize(width_text);
  // One width serves all four sides; only a property string can make them differ.
  for (uint32_t side : {border::kWidthTop, border::kWidthLeft, border::kWidthBottom, border::kWidthRight})
    WriteWord(record + side, width);
  WriteWord(record + kBorderColourFlags, kColourIsRgb);
  // The parser gets the record with the solid style, widths and colour flag already set, so these
  // act as defaults. If it fails, no border record is appended.
  if (Given(spec)) {
    if (plat::STATUS status = ParseBorderProperties(writer->session, kSigBorder, record, spec, 1)) return status;
  }
  return AppendCDRecord(record, kSigBorder, kBorderLength, writer);
}

}  // namespace

uint32_t SegmentCount(uint32_t length) {
  // Rounds up by testing the remainder, which cannot overflow for lengths near the 32-bit limit as
  // adding first could. 10,240 bytes give 1, 10,241 give 2 and 0 gives 0.
  return length / image_segment::kMaxData + (length % image_segment::kMaxData ? 1 : 0);
}

// Uses the same two words as WriteAlignment, so the float flag in the graphic record agrees with
// the float record written later. Null does not float.
bool AlignmentFloats(const char* alignment) {
  return alignment && (Equals(alignment, "left") || Equals(alignment, "right"));
}

[[nodiscard]] plat::STATUS CheckExtras(const Extras& e) {
  if (alt_text::kHead + Length(e.alt_text) > kScratchTextSize) return kStatusBadInput;
  const uint32_t spacing = uint32_t(SpacingText(e.hspace, e.vspace).size());
  // The extra 1 reserves the pad byte that WriteSpacing may append.
  if (html_attributes::kHead + spacing + 1 > kScratchTextSize) return kStatusBadInput;
  return 0;
}

[[nodiscard]] plat::STATUS WriteGraphic(cdwriter_info* writer, PictureSize destination, bool floats) {
  uint8_t record[kGraphicLength] = {};
  WriteWord(record, kSigGraphic);
  WriteDword(record + 2, kGraphicLength);
  WriteWord(record + graphic::kDestWidth, destination.width);
  WriteWord(record + graphic::kDestHeight, destination.height);
  // One nonzero side is enough: 200 by 0 is marked as resized and in pixels, with the height left
  // 0. With both sides 0 neither mark is set.
  const bool resized = destination.width || destination.height;
  WriteWord(record + graphic::kResized, resized ? 1 : 0);
  record[graphic::kVersion] = graphic::kVersion2;
  record[graphic::kFlags] = uint8_t((resized ? graphic::kInPixels : 0) | (floats ? graphic::kFloats : 0));
  return AppendCDRecord(record, kSigGraphic, kGraphicLength, writer);
}

[[nodiscard]] plat::STATUS WriteImageHeader(cdwriter_info* writer, uint16_t type, PictureSize size, uint32_t data_size,
                              uint32_t segments) {
  uint8_t record[image_header::kLength] = {};
  WriteWord(record, kSigImageHeader);
  WriteDword(record + 2, image_header::kLength);
  WriteWord(record + image_header::kType, type);
  WriteWord(record + image_header::kWidth, size.width);
  WriteWord(record + image_header::kHeight, size.height);
  WriteDword(record + image_header::kDataSize, data_size);
  WriteDword(record + image_header::kSegmentCount, segments);
  return AppendCDRecord(record, kSigImageHeader, image_header::kLength, writer);
}

[[nodiscard]] plat::STATUS WritePngHeader(cdwriter_info* writer, uint32_t data_size, uint32_t segments) {
  // The length goes into a single byte here, unlike the image header's 32-bit length field.
  uint8_t record[png_header::kLength] = {uint8_t(kSigImageExtension), uint8_t(png_header::kLength)};
  WriteWord(record + png_header::kType, png_header::kTypePng);
  WriteDword(record + png_header::kDataSize, data_size);
  WriteDword(record + png_header::kSegmentCount, segments);
  return AppendCDRecord(record, kSigImageExtension, png_header::kLength, writer);
}

[[nodiscard]] plat::STATUS WriteSegment(cdwriter_info* writer, uint8_t* block, const uint8_t* data, uint32_t count) {
  // The record is padded to an even size, but the true count is kept: 7 bytes store a data size of
  // 7 and a segment size of 8.
  const uint32_t even = count + (count & 1);
  const uint32_t length = image_segment::kHead + even;
  WriteWord(block, kSigImageSegment);
  WriteDword(block + 2, length);
  WriteWord(block + image_segment::kDataSize, uint16_t(count));
  WriteWord(block + image_segment::kSegmentSize, uint16_t(even));
  std::memcpy(block + image_segment::kHead, data, count);
  // The block is reused from segment to segment, so the pad byte must be cleared or it would carry
  // a byte of earlier data.
  if (count & 1) block[image_segment::kHead + count] = 0;
  return AppendCDRecord(block, kSigImageSegment, length, writer);
}

[[nodiscard]] plat::STATUS WriteSegments(cdwriter_info* writer, const uint8_t* data, uint32_t length) {
  auto* block = static_cast<uint8_t*>(TARNO_ALLOC(writer->session, kSegmentBlockSize, 1));
  if (!block) return kStatusOutOfMemory;
  plat::STATUS status = 0;
  // 25,000 bytes are cut into 10,240, 10,240 and 4,520. A failed append ends the loop but still
  // reaches the release of the block; a length of 0 appends nothing.
  for (uint32_t at = 0; at < length && !status;) {
    const uint32_t count = std::min(length - at, image_segment::kMaxData);
    status = WriteSegment(writer, block, data + at, count);
    at += count;
  }
  TARNO_FREE(writer->session, block);
  return status;
}

[[nodiscard]] plat::STATUS WriteExtras(cdwriter_info* writer, const Extras& e, bool border) {
  plat::STATUS status = WriteAltTextRecord(e.alt_text, writer);
  if (!status && border) status = WriteBorder(writer, e.border_width, e.border_spec);
  if (!status) status = WriteSpacing(writer, e.hspace, e.vspace);
  if (!status) status = WriteAlignment(writer, e.alignment);
  return status;
}

}  // namespace graphicgroup
