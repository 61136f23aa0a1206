/*
 * Builds table records: sizing, row labels, tab properties, cell colours and cell attributes,
 * along with pass-through and computed text. Most bodies are written in order through a
 * ByteWriter, while PreTableRecordWithSizing patches a finished record. The colour builders share
 * one helper, so a colour value has the same six bytes in each.
 */
#include "tests/support/cd_records_tables.h"

#include <algorithm>
#include <stdexcept>

#include "platform/formula.h"
#include "platform/memory.h"

namespace testsupport {

Bytes DataFlagsRecord(uint16_t element_type, const std::vector<uint32_t>& words) {
  ByteWriter body;
  body.U16(uint16_t(words.size())).U16(element_type).Zeros(4);
  for (uint32_t w : words) body.U32(w);
  return Record(87, body.bytes(), HeaderForm::Byte);
}

Bytes PreTableRecordWithSizing(uint8_t columns, uint32_t low_bits, uint32_t high_bits) {
  Bytes record = PreTableBeginRecord(1, columns);
  for (int i = 0; i < 4; ++i) {
    // These offsets count from the start of the record, header included, and the lowest byte goes
    // first: 0x0102 is stored as 02 01 00 00.
    record[10 + i] = uint8_t(low_bits >> (8 * i));
    record[14 + i] = uint8_t(high_bits >> (8 * i));
  }
  return record;
}

Bytes PreTableRecord(const PreTable& pre) {
  ByteWriter body;
  // With the 4-byte header, the sizing words land at 10 and 14, the offsets patched above. The
  // body's 40 bytes make a record of 44.
  body.U32(pre.flags).U8(pre.rows).U8(pre.columns).U32(pre.sizing_low).U32(pre.sizing_high)
      .U8(pre.display).U8(0).U16(pre.min_row_height).U16(0).U32(pre.colour1).U32(pre.colour2)
      .U16(pre.border_colour_flags).U8(pre.border_red).U8(pre.border_green).U8(pre.border_blue)
      .U8(0).U16(0).Zeros(4);
  return Record(SIG_PRE_TABLE_BEGIN, body.bytes());
}

Bytes HtmlAttributesRecordWithExtraLength(const HtmlAttributes& a, uint16_t extra_length, bool cell) {
  ByteWriter body;
  // Only the extra text's length comes from the caller, yet the whole text is still written. With
  // 10 bytes of text and a length of 4, a reader going by the lengths looks for the name 6 bytes
  // too early.
  body.U16(uint16_t(a.id.size())).U16(uint16_t(a.class_name.size())).U16(uint16_t(a.style.size()))
      .U16(uint16_t(a.title.size())).U16(extra_length).U16(uint16_t(a.name.size())).Zeros(10);
  body.Text(a.id).Text(a.class_name).Text(a.style).Text(a.title).Text(a.extra).Text(a.name);
  return Record(cell ? 0xFF7B : 0xFF7A, body.bytes());
}

Bytes CellHtmlAttributesRecord(const HtmlAttributes& a) {
  return HtmlAttributesRecordWithExtraLength(a, uint16_t(a.extra.size()), true);
}

Bytes RowLabelRecord(const std::string& text, uint16_t kind) {
  ByteWriter body;
  // Cutting to 127 leaves at least 7 zero bytes before the kind and keeps the subtraction below
  // from wrapping.
  const std::string cut = text.substr(0, 127);
  body.Text(cut).Zeros(134 - cut.size()).U16(kind);
  return Record(0xFFE3, body.bytes());
}

Bytes TabPropertiesRecord(FontId font, uint16_t colour_flags, uint8_t red, uint8_t green, uint8_t blue) {
  ByteWriter body;
  body.Zeros(36).U16(14).Zeros(6).U32(font.Packed()).Zeros(4).U16(colour_flags).U8(red).U8(green)
      .U8(blue).U8(0);
  return Record(0xFF5C, body.bytes());
}

namespace {

// Writes six bytes, which is why a gradient's end colour starts at 8 when its first starts at 2.
void Colour(ByteWriter& body, ColourValue colour) {
  body.U16(colour.flags).U8(colour.red).U8(colour.green).U8(colour.blue).U8(0);
}

}  // namespace

Bytes CellColourRecord(ColourValue colour) {
  ByteWriter body;
  Colour(body, colour);
  return Record(211, body.bytes(), HeaderForm::Byte);
}

Bytes CellGradientRecord(ColourValue start, ColourValue end) {
  ByteWriter body;
  Colour(body, start);
  Colour(body, end);
  return Record(211, body.bytes(), HeaderForm::Byte);
}

Bytes TextColourRecord(ColourValue colour) {
  ByteWriter body;
  Colour(body, colour);
  return Record(210, body.bytes(), HeaderForm::Byte);
}

Bytes PassthruBeginRecord() { return Record(0xFFCC, Bytes(4, 0)); }
Bytes PassthruEndRecord() { return Record(0xFFCD, Bytes(4, 0)); }

Bytes ComputedTextRecord(const std::string& formula) {
  plat::DHANDLE handle = 0;
  uint32_t length = 0;
  // Throws on failure, so a test cannot go on with a record that lacks its formula.
  if (plat::FormulaCompile(formula.data(), uint32_t(formula.size()), &handle, &length) != 0)
    throw std::runtime_error("formula does not compile: " + formula);
  const auto* compiled = static_cast<const uint8_t*>(plat::MemLock(handle));
  ByteWriter body;
  // The formula has to be copied into the body before the handle is unlocked and freed.
  body.U16(1).U32(0x40010).U16(uint16_t(length)).Raw(compiled, length);
  plat::MemUnlock(handle);
  plat::MemFree(handle);
  return Record(0xFFA9, body.bytes());
}

}  // namespace testsupport
