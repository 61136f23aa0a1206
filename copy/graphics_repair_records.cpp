// The graphics repair's record fields and the records it creates.
#include <cstring>

#include "copy/graphics_repair.h"
#include "copy/image_size.h"
#include "richtext/construct/construct.h"
#include "format/record_layout.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"


namespace repair {
namespace {

// Reads and writes record fields with bounds checks, recognises GIF, PNG and metafile starts, and
// builds the records the repair inserts. The Insert functions fill a zeroed buffer or constant
// bytes, and InsertCopy links a node with a copy before a given one. RemoveNode is the counterpart
// that unlinks and releases. These functions look after the list's links and ends, while a Group's
// counts and pointers are left to the caller.
constexpr uint8_t kEmptyText[8] = {0x85, 0xFF, 8, 0, 1, 0, 0, 10};  // face 1, 10 points
constexpr uint32_t kGifHeaderSegmentLength = 24;
// The 6-byte GIF signature and the 7-byte screen descriptor.
constexpr uint16_t kGifHeaderBytes = 13;
constexpr uint8_t kGifScreenFlags = 0xE7;  // a 256-entry colour table follows

// A field must lie wholly inside the record: a 4-byte field at offset 8 needs a length of at least
// 12.
bool Fits(const cdrecord_info* node, uint32_t offset, uint32_t width) {
  return node && node->data && offset + width <= node->record_length;
}

// A node holding a copy of the bytes, linked before `before`.
cdrecord_info* InsertCopy(Run& run, cdrecord_info* before, const uint8_t* bytes, uint16_t signature,
                          uint32_t length) {
  // The last argument is the length rounded up to even, such as 12 for 11.
  cdrecord_info* node = NewOwningRecordNode(run.list, bytes, signature, length, length + (length & 1));
  if (!node) return nullptr;
  // Marks the node as created here; messages about it then show record 0.
  node->record_number = 0;
  InsertRecordNodeBefore(before, node);
  // Only the head can change, since the new node always has `before` behind it and so is never the
  // last.
  if (run.list && run.list->first_record == before) run.list->first_record = node;
  return node;
}

// Fills the first six bytes: a two-byte signature and a four-byte length.
void LongHeader(uint8_t* record, uint16_t signature, uint32_t length) {
  WriteWord(record, signature);
  WriteDword(record + 2, length);
}

}  // namespace

// A missing node or a field past the record's end reads as 0, which lets callers pass null but
// makes an absent field look like a zero one.
uint16_t Word(const cdrecord_info* node, uint32_t offset) {
  return Fits(node, offset, 2) ? ReadWord(node->data + offset) : 0;
}
uint32_t Dword(const cdrecord_info* node, uint32_t offset) {
  return Fits(node, offset, 4) ? ReadDword(node->data + offset) : 0;
}
// Does nothing when the field does not fit, so writing to an absent header is harmless.
void SetWord(cdrecord_info* node, uint32_t offset, uint16_t value) {
  if (Fits(node, offset, 2)) WriteWord(node->data + offset, value);
}
void SetDword(cdrecord_info* node, uint32_t offset, uint32_t value) {
  if (Fits(node, offset, 4)) WriteDword(node->data + offset, value);
}

uint32_t SegmentDataSize(const cdrecord_info* segment) { return Word(segment, image_segment::kDataSize); }

// The count is the smaller of the stated size and the bytes present: 500 stated with 300 present
// gives 300. It is 0 when the result is null, so callers test the count before reading.
const uint8_t* SegmentBytes(const cdrecord_info* segment, uint32_t* count) {
  *count = 0;
  if (!segment || !segment->data || segment->record_length <= image_segment::kHead) return nullptr;
  const uint32_t room = segment->record_length - image_segment::kHead;
  const uint32_t size = SegmentDataSize(segment);
  *count = size < room ? size : room;
  return segment->data + image_segment::kHead;
}

bool IsPlausibleSegment(const cdrecord_info* segment) {
  const uint32_t data = SegmentDataSize(segment);
  const uint32_t size = Word(segment, image_segment::kSegmentSize);
  // The segment size may exceed the data by up to 3 bytes of padding: for 13 data bytes, 13 to 16
  // pass. The record must also hold all the data. The segment must not be null.
  return size >= data && size <= data + 3 && segment->record_length >= data + image_segment::kHead;
}

bool StartsGif(const cdrecord_info* segment) {
  uint32_t count = 0;
  const uint8_t* bytes = SegmentBytes(segment, &count);
  return count >= 4 && std::memcmp(bytes, "GIF8", 4) == 0;
}

bool StartsPng(const cdrecord_info* segment) {
  uint32_t count = 0;
  const uint8_t* bytes = SegmentBytes(segment, &count);
  // The PNG signature has its letters after a leading byte, so the comparison starts at the
  // second.
  return count >= 4 && std::memcmp(bytes + 1, "PNG", 3) == 0;
}

// Width and height lie at bytes 6 to 9 of a GIF, so fewer than 10 bytes give 0 by 0.
void GifSize(const cdrecord_info* segment, uint16_t* width, uint16_t* height) {
  uint32_t count = 0;
  const uint8_t* bytes = SegmentBytes(segment, &count);
  *width = count >= 10 ? ReadWord(bytes + 6) : 0;
  *height = count >= 10 ? ReadWord(bytes + 8) : 0;
}

void PngSize(const cdrecord_info* segment, uint16_t* width, uint16_t* height) {
  uint32_t count = 0;
  const uint8_t* bytes = SegmentBytes(segment, &count);
  // A PNG keeps its sides as four-byte big-endian numbers at 16 and 20. A side the segment does
  // not reach in full becomes 0.
  auto big_endian = [&](uint32_t at) { return count >= at + 4 ? imagesize::HeldPngSide(bytes + at) : uint16_t(0); };
  *width = big_endian(16);
  *height = big_endian(20);
}

bool ValidLeadingMeta(const cdrecord_info* segment) {
  const uint32_t at = metafile_segment::kHead;
  const uint16_t version = Word(segment, at + 4);
  // A standard metafile header has 18 bytes: type 1, a header size of 9 words, version 0x0100 or
  // 0x0300, and a last word of 0.
  return segment->record_length >= at + 18 && Word(segment, at) == 1 && Word(segment, at + 2) == 9 &&
         (version == 0x0100 || version == 0x0300) && Word(segment, at + 16) == 0;
}

// Strictly before: a node is not before itself. The walk is linear and ends at the end of the
// list.
bool Before(const cdrecord_info* a, const cdrecord_info* b) {
  for (const cdrecord_info* n = a ? a->next : nullptr; n; n = n->next)
    if (n == b) return true;
  return false;
}

bool InsertEmptyText(Run& run, cdrecord_info* before) {
  return InsertCopy(run, before, kEmptyText, kSigText, sizeof kEmptyText) != nullptr;
}

cdrecord_info* InsertGraphic(Run& run, cdrecord_info* before, const cdrecord_info* model, uint8_t version) {
  uint8_t record[kGraphicLength] = {};
  // A long enough model is copied whole, with its own version; the version argument counts only
  // for a blank graphic.
  if (model && model->record_length >= kGraphicLength) {
    std::memcpy(record, model->data, kGraphicLength);
  } else {
    LongHeader(record, kSigGraphic, kGraphicLength);
    record[graphic::kVersion] = version;
  }
  return InsertCopy(run, before, record, kSigGraphic, kGraphicLength);
}

cdrecord_info* InsertImageHeader(Run& run, cdrecord_info* before, uint16_t type, uint16_t width, uint16_t height,
                                 uint32_t bytes, uint32_t segments) {
  uint8_t record[image_header::kLength] = {};
  LongHeader(record, kSigImageHeader, image_header::kLength);
  WriteWord(record + image_header::kType, type);
  WriteWord(record + image_header::kWidth, width);
  WriteWord(record + image_header::kHeight, height);
  WriteDword(record + image_header::kDataSize, bytes);
  WriteDword(record + image_header::kSegmentCount, segments);
  return InsertCopy(run, before, record, kSigImageHeader, image_header::kLength);
}

cdrecord_info* InsertPngHeader(Run& run, cdrecord_info* before, uint32_t bytes, uint32_t segments) {
  uint8_t record[png_header::kLength] = {};
  // This record has a short header, one byte of signature and one of length, so LongHeader does
  // not fit.
  record[0] = uint8_t(kSigImageExtension);
  record[1] = uint8_t(png_header::kLength);
  WriteWord(record + png_header::kType, png_header::kTypePng);
  WriteDword(record + png_header::kDataSize, bytes);
  WriteDword(record + png_header::kSegmentCount, segments);
  return InsertCopy(run, before, record, kSigImageExtension, png_header::kLength);
}

cdrecord_info* InsertGifHeaderSegment(Run& run, cdrecord_info* before, uint16_t width, uint16_t height) {
  uint8_t record[kGifHeaderSegmentLength] = {};
  LongHeader(record, kSigImageSegment, kGifHeaderSegmentLength);
  WriteWord(record + image_segment::kDataSize, kGifHeaderBytes);
  // The 13 data bytes are padded to 14, which IsPlausibleSegment accepts.
  WriteWord(record + image_segment::kSegmentSize, kGifHeaderBytes + 1);
  uint8_t* gif = record + image_segment::kHead;
  std::memcpy(gif, "GIF89a", 6);
  WriteWord(gif + 6, width);
  WriteWord(gif + 8, height);
  gif[10] = kGifScreenFlags;
  return InsertCopy(run, before, record, kSigImageSegment, kGifHeaderSegmentLength);
}

cdrecord_info* InsertBitmapHeader(Run& run, cdrecord_info* before, const Group& group) {
  uint8_t record[bitmap_header::kLength] = {};
  LongHeader(record, kSigBitmapHeader, bitmap_header::kLength);
  // The group has one size, so destination and bitmap size start out equal.
  WriteWord(record + bitmap_header::kDestWidth, group.width);
  WriteWord(record + bitmap_header::kDestHeight, group.height);
  WriteWord(record + bitmap_header::kWidth, group.width);
  WriteWord(record + bitmap_header::kHeight, group.height);
  WriteWord(record + bitmap_header::kBitsPerPixel, 8);
  WriteWord(record + bitmap_header::kSamples, 1);
  WriteWord(record + bitmap_header::kBitsPerSample, 8);
  WriteWord(record + bitmap_header::kSegmentCount, uint16_t(group.bitmap_segments));
  WriteWord(record + bitmap_header::kColours, 256);
  // The pattern count is set only if the scan met a pattern table.
  WriteWord(record + bitmap_header::kPatterns, group.pattern_table ? 64 : 0);
  return InsertCopy(run, before, record, kSigBitmapHeader, bitmap_header::kLength);
}

void RemoveNode(Run& run, cdrecord_info* node) {
  if (run.list) {
    // The list's ends are moved while the node still has its links. Callers must first move their
    // own pointers off the node, as RemoveSegment does with stop.
    if (run.list->first_record == node) run.list->first_record = node->next;
    if (run.list->last_record == node) run.list->last_record = node->prev;
  }
  if (node->prev) node->prev->next = node->next;
  if (node->next) node->next->prev = node->prev;
  node->prev = node->next = nullptr;
  ReleaseRecordNode(run.c ? run.c->session : nullptr, node);
}

// Does nothing for a group without a graphic, since SetWord ignores null.
void ClearGraphicSize(Group& group) {
  SetWord(group.graphic, graphic::kDestWidth, 0);
  SetWord(group.graphic, graphic::kDestHeight, 0);
  SetWord(group.graphic, graphic::kResized, 0);
}

}  // namespace repair
