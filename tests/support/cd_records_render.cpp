/*
 * Builds the records for the renderer tests from plain arguments or from the small structs
 * HtmlAttributes and Border. Each function writes the body in stored order and lets Record add the
 * header. A script needs two builders together: ScriptEventRecord announces it and
 * ScriptPartRecord carries its text.
 */
#include "tests/support/cd_records_render.h"

namespace testsupport {

Bytes SectionBarRecord(uint32_t flags, FontId font, const std::string& title) {
  ByteWriter w;
  // The title has no length word; a zero byte ends it.
  w.U32(flags).U32(font.Packed()).Text(title).U8(0);
  return Record(0xFFAC, w.Take());
}

Bytes ColourValueRecord(uint16_t flags, uint8_t red, uint8_t green, uint8_t blue) {
  ByteWriter w;
  w.U16(flags).U8(red).U8(green).U8(blue).U8(0);
  return Record(210, w.Take());
}

Bytes GradientColourRecord(uint16_t flags, const uint8_t first[3], const uint8_t second[3]) {
  ByteWriter w;
  w.U16(flags).U8(first[0]).U8(first[1]).U8(first[2]).U8(0);
  // The caller's flags apply to the first colour only; the second always gets 1.
  w.U16(1).U8(second[0]).U8(second[1]).U8(second[2]).U8(0);
  return Record(210, w.Take());
}

Bytes SectionStyleRecord(uint32_t value) {
  // Byte-form header (2), then 2 bytes, the kind at 4, 4 bytes, the value at 10.
  ByteWriter w;
  w.U16(0).U16(128).U32(0).U32(value);
  return Record(98, w.Take());
}

Bytes RuleRecord(uint32_t flags, uint16_t width, uint16_t height, uint16_t colour) {
  ByteWriter w;
  w.U32(flags).U16(width).U16(height).U16(colour).U16(0);
  return Record(0xFFC9, w.Take());
}

Bytes AnchorRecord(const std::string& name) {
  ByteWriter w;
  w.U16(static_cast<uint16_t>(name.size())).U32(0).Text(name);
  return Record(0xFFCB, w.Take());
}

Bytes ScriptEventRecord(uint16_t type, uint16_t language, const std::string& script) {
  ByteWriter body;
  // Only the size of the script is used here. It is a 32-bit value, while a part holds a 16-bit
  // size, so a script over 65535 bytes has to be spread over several parts.
  body.U16(0).U16(0).U16(type).U16(language).U32(static_cast<uint32_t>(script.size())).Zeros(4);
  return Record(0xFFF9, body.bytes());
}

Bytes ScriptPartRecord(const std::string& script) {
  ByteWriter body;
  body.U16(0).U16(static_cast<uint16_t>(script.size())).Zeros(10).Text(script);
  return Record(0xFFDC, body.bytes());
}

Bytes HtmlAttributesRecord(const HtmlAttributes& a) {
  ByteWriter w;
  // Lengths and texts are matched by position alone, so this list and the one below must name the
  // same members in the same order.
  for (const std::string* text : {&a.id, &a.class_name, &a.style, &a.title, &a.extra, &a.name})
    w.U16(static_cast<uint16_t>(text->size()));
  w.Zeros(10);
  for (const std::string* text : {&a.id, &a.class_name, &a.style, &a.title, &a.extra, &a.name})
    w.Text(*text);
  return Record(0xFF7A, w.Take());
}

Bytes BorderRecord(const Border& b) {
  ByteWriter w;
  // The sides run top, left, bottom, right, and the inner and outer arrays below keep that order.
  w.U32(0).U16(b.style).U16(b.top).U16(b.left).U16(b.bottom).U16(b.right).U32(0);
  w.U16(b.flags).U16(b.shadow);
  for (uint16_t v : b.inner) w.U16(v);
  for (uint16_t v : b.outer) w.U16(v);
  w.U16(b.colour_flags).U8(b.red).U8(b.green).U8(b.blue).U8(0);
  w.Zeros(10);
  return Record(0xFFFC, w.Take());
}

}  // namespace testsupport
