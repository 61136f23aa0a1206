/*
 * Puts composite records together from a header and a body. A builder fills a ByteWriter with the
 * body's fields in stored order and hands the bytes to Record, which adds the header's size to the
 * body's and puts the header in front. RecordWithLength lies beneath it and writes whatever length
 * it is told. Record adds no pad byte, so a body of odd size gives a record of odd size.
 */
#include "tests/support/cd_records.h"

#include <algorithm>
#include <cstring>

#include "platform/bitmap.h"
#include "platform/charset.h"

namespace testsupport {

uint32_t HeaderSize(HeaderForm form) {
  switch (form) {
    case HeaderForm::Byte: return 2;
    case HeaderForm::Word: return 4;
    case HeaderForm::Long: return 6;
  }
  return 0;
}

// Never answers Long: builders of records with the 6-byte header, such as 153 or 125, must name
// that form themselves.
HeaderForm DefaultHeaderForm(uint16_t signature) {
  return signature > 0xFF ? HeaderForm::Word : HeaderForm::Byte;
}

ByteWriter& ByteWriter::U8(uint8_t v) {
  bytes_.push_back(v);
  return *this;
}

ByteWriter& ByteWriter::U16(uint16_t v) {
  return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8));
}

// Low word first, and U16 puts the low byte first: 0x12345678 becomes 78 56 34 12.
ByteWriter& ByteWriter::U32(uint32_t v) {
  return U16(static_cast<uint16_t>(v)).U16(static_cast<uint16_t>(v >> 16));
}

// `data` must not point into this writer's own bytes, since the insertion may move them.
ByteWriter& ByteWriter::Raw(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + size);
  return *this;
}

ByteWriter& ByteWriter::Zeros(size_t count) {
  bytes_.insert(bytes_.end(), count, 0);
  return *this;
}

Bytes RecordHeader(uint16_t signature, HeaderForm form, uint32_t declared_length) {
  ByteWriter w;
  switch (form) {
    case HeaderForm::Byte:
      w.U8(static_cast<uint8_t>(signature)).U8(static_cast<uint8_t>(declared_length));
      break;
    case HeaderForm::Word:
      // The high byte is forced to 0xFF whatever the signature holds: 0xFF85 is stored as 85 FF,
      // and 129 would become 0xFF81. The long form clears that byte instead, so 153 is stored as
      // 99 00.
      w.U16(static_cast<uint16_t>(0xFF00 | (signature & 0xFF)))
          .U16(static_cast<uint16_t>(declared_length));
      break;
    case HeaderForm::Long:
      w.U16(static_cast<uint16_t>(signature & 0xFF)).U32(declared_length);
      break;
  }
  return w.Take();
}

Bytes RecordWithLength(uint16_t signature, HeaderForm form, uint32_t declared_length,
                       const Bytes& body) {
  ByteWriter w;
  w.Raw(RecordHeader(signature, form, declared_length)).Raw(body);
  return w.Take();
}

// The text "abc" has a body of 4 + 3 bytes and a word header of 4, so its length says 11. In byte
// form a body may have at most 253 bytes, or the length no longer fits its byte.
Bytes Record(uint16_t signature, const Bytes& body, HeaderForm form) {
  return RecordWithLength(signature, form, HeaderSize(form) + static_cast<uint32_t>(body.size()),
                          body);
}

Bytes Record(uint16_t signature, const Bytes& body) {
  return Record(signature, body, DefaultHeaderForm(signature));
}

// Each byte is widened before its shift, as a size of 128 or more shifted by 24 would not fit a
// signed int. The defaults give 0x0A000001, which U32 stores as face, attributes, colour, size.
uint32_t FontId::Packed() const {
  return static_cast<uint32_t>(face) | static_cast<uint32_t>(attributes) << 8 |
         static_cast<uint32_t>(color) << 16 | static_cast<uint32_t>(size) << 24;
}

Bytes TextRecord(std::string_view text, FontId font) {
  ByteWriter body;
  body.U32(font.Packed()).Text(text);
  return Record(SIG_TEXT, body.bytes());
}

Bytes NotesTextRecord(std::string_view utf8, FontId font) { return TextRecord(plat::Utf8ToLmbcs(utf8), font); }

// The fixed part is 4 header bytes, 9 words, 20 tabs, a word, a 32-bit value and a word: 4 + 18 +
// 40 + 2 + 4 + 2 = 70. `length` is not written but only compared, so 84 still gives a record of 82
// bytes.
Bytes PabDefinitionRecord(const ParagraphDefinition& def) {
  ByteWriter body;
  body.U16(def.id).U16(def.justification).U16(def.line_spacing).U16(def.space_before)
      .U16(def.space_after).U16(def.left_margin).U16(def.right_margin)
      .U16(def.first_line_left_margin).U16(def.tab_count);
  // All 20 tab slots are written whatever tab_count says, which keeps the fields after them at
  // fixed offsets.
  for (int16_t tab : def.tabs) body.U16(static_cast<uint16_t>(tab));
  body.U16(def.flags).U32(def.tab_types).U16(def.flags2);
  if (def.length >= 82) {
    for (uint16_t word : def.extension_words) body.U16(word);
  }
  if (def.length >= 86) body.U32(def.extension_82);
  if (def.length >= 90) body.U32(def.extension_86);
  return Record(SIG_PAB_DEFINITION, body.bytes());
}

Bytes PabReferenceRecord(uint16_t pab_id) {
  ByteWriter body;
  body.U16(pab_id);
  return Record(SIG_PAB_REFERENCE, body.bytes());
}

Bytes ParagraphRecord() { return Record(SIG_PARAGRAPH, {}); }

Bytes TableBeginRecord(const TableBegin& begin) {
  ByteWriter body;
  body.U16(begin.left_margin).U16(begin.horizontal_inner_margin).U16(begin.vertical_inner_margin)
      .U16(begin.horizontal_spacing).U16(begin.vertical_spacing).U16(begin.flags);
  return Record(begin.nested ? SIG_NESTED_TABLE_BEGIN : SIG_TABLE_BEGIN, body.bytes());
}

// The fields add up to 16 bytes, and the 2-byte header makes kTableCellSize. `nested` changes the
// signature only, not the layout.
Bytes TableCellRecord(const TableCell& cell) {
  ByteWriter body;
  body.U8(cell.row).U8(cell.column).U16(cell.left).U16(cell.right).U16(cell.fractional_width)
      .U8(cell.border_styles).U8(cell.flags).U16(cell.border_widths).U8(cell.row_span)
      .U8(cell.column_span).U16(cell.background);
  return Record(cell.nested ? SIG_NESTED_TABLE_CELL : SIG_TABLE_CELL, body.bytes());
}

Bytes TableEndRecord(bool nested) {
  ByteWriter body;
  body.Zeros(kTableEndSize - 2);
  return Record(nested ? SIG_NESTED_TABLE_END : SIG_TABLE_END, body.bytes());
}

Bytes PreTableBeginRecord(uint8_t rows, uint8_t columns, uint32_t flags) {
  ByteWriter body;
  // The 10 bytes taken off are the word header (4), the flags (4) and the two counts, which leaves
  // 34 zeros.
  body.U32(flags).U8(rows).U8(columns).Zeros(kPreTableBeginSize - 10);
  return Record(SIG_PRE_TABLE_BEGIN, body.bytes());
}

Bytes BeginRecord(uint16_t element) {
  ByteWriter body;
  body.U16(0).U16(element);
  return Record(SIG_BEGIN, body.bytes());
}

Bytes EndRecord(uint16_t element) {
  ByteWriter body;
  body.U16(0).U16(element);
  return Record(SIG_END, body.bytes());
}

Bytes HotspotBeginRecord(uint16_t type, uint32_t flags, bool v5) {
  ByteWriter body;
  body.U16(type).U32(flags).U16(0);
  return Record(v5 ? SIG_HOTSPOT_BEGIN_V5 : SIG_HOTSPOT_BEGIN, body.bytes());
}

// `v5` must be the same as for the begin record, or the pair does not match.
Bytes HotspotEndRecord(bool v5) { return Record(v5 ? 174 : 170, {}); }

Bytes GraphicRecord() {
  ByteWriter body;
  body.Zeros(28);
  return Record(153, body.bytes(), HeaderForm::Long);
}

Bytes SmallBitmapRecords() {
  plat::bitmap::IndexedImage image;
  image.width = 4;
  image.height = 2;
  image.palette = {{0, 0, 0}, {255, 255, 255}};
  // One palette index for each pixel, 4 x 2 = 8 in all; with two colours only 0 and 1 are valid.
  image.pixels = {0, 1, 0, 1, 1, 0, 1, 0};
  Bytes records;
  plat::bitmap::EncodeBitmap(image, &records);
  return records;
}

Bytes ImageHeaderRecord(uint16_t width, uint16_t height) {
  ByteWriter body;
  body.U16(2).U32(0).U32(0).U16(width).U16(height).Zeros(8);
  return Record(125, body.bytes(), HeaderForm::Long);
}

Bytes ImageSegmentRecord(const Bytes& data) {
  ByteWriter body;
  // The size is written twice, in 16 bits each, so `data` must stay below 65536 bytes; the
  // record's own length has 32 bits.
  body.U16(uint16_t(data.size())).U16(uint16_t(data.size())).Raw(data);
  return Record(124, body.bytes(), HeaderForm::Long);
}

Bytes GifHeader(uint32_t size) {
  ByteWriter body;
  body.U16(1).U16(1).U16(1).U32(size).U32(1).Zeros(6);
  return Record(125, body.bytes(), HeaderForm::Long);
}

// `size` must be at least 6, since the signature is copied over the filler without a check. The
// terminating zero of `head` is left out.
Bytes GifData(uint32_t size) {
  Bytes data(size, 0x5A);
  const char head[] = "GIF89a";
  std::copy(head, head + 6, data.begin());
  return data;
}

Bytes FieldRecord(uint16_t data_type) {
  ByteWriter body;
  // After the 4-byte header and a zero word the data type lands at 6; the whole record has 48
  // bytes.
  body.U16(0).U16(data_type).Zeros(40);
  return Record(0xFF8A, body.bytes());
}

// A signature up to 255 gets the byte form, so `size` may then be at most 253.
Bytes PlainRecord(uint16_t signature, uint32_t size) {
  ByteWriter body;
  body.Zeros(size);
  return Record(signature, body.bytes());
}

}  // namespace testsupport
