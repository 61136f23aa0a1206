/*
 * Builds the records that name, hide and colour paragraphs, plus a plain paragraph definition. The
 * builders share no state; HideFormulaRecord alone calls the platform, to compile its formula
 * text.
 */
#include "tests/support/cd_records_paragraphs.h"

#include <cstring>

#include "platform/formula.h"
#include "platform/status.h"
#include "platform/memory.h"

namespace testsupport {

Bytes StyleNameRecord(uint16_t pab_id, const std::string& name, uint32_t font) {
  ByteWriter body;
  // Bit 0 follows the font argument, so a font ID of 0 means that no font is given.
  body.U32(font ? 1 : 0).U16(pab_id);
  char text[36] = {};
  // At most 35 bytes are copied into the zeroed array, so a terminating zero remains; a 40-byte
  // name loses its last 5.
  std::memcpy(text, name.data(), std::min(name.size(), sizeof text - 1));
  body.Raw(text, sizeof text).U32(font);
  return Record(166, body.bytes());
}

Bytes HideFormulaRecord(uint16_t pab_id, const std::string& formula_text) {
  plat::DHANDLE handle = 0;
  uint32_t length = 0;
  Bytes compiled;
  // When the formula does not compile, no error is raised: the record simply ends after the eight
  // zero bytes.
  if (plat::FormulaCompile(formula_text.data(), static_cast<uint32_t>(formula_text.size()), &handle,
                           &length) == plat::NOERROR) {
    const auto* bytes = static_cast<const uint8_t*>(plat::MemLock(handle));
    compiled.assign(bytes, bytes + length);
    plat::MemUnlock(handle);
    plat::MemFree(handle);
  }
  ByteWriter body;
  body.U16(pab_id).Zeros(8).Raw(compiled);
  return Record(0xFFBB, body.bytes());
}

Bytes FormulaPairRecord(uint16_t source, uint16_t destination) {
  ByteWriter body;
  body.U16(source).U16(destination);
  return Record(188, body.bytes());
}

Bytes HtmlNameRecord(const std::string& id, const std::string& class_name) {
  ByteWriter body;
  // The 18 zeros stand for the four other length words and the 10 zero bytes that
  // HtmlAttributesRecord writes, so both share one layout.
  body.U16(static_cast<uint16_t>(id.size())).U16(static_cast<uint16_t>(class_name.size())).Zeros(18);
  body.Text(id).Text(class_name);
  return Record(0xFF7A, body.bytes());
}

Bytes ColourRecord(uint16_t flags, uint8_t red, uint8_t green, uint8_t blue) {
  ByteWriter body;
  body.U16(flags).U8(red).U8(green).U8(blue).U8(0);
  return Record(210, body.bytes());
}

ParagraphDefinition PlainDefinition(uint16_t id, uint16_t left, uint16_t flags, uint16_t flags2) {
  ParagraphDefinition d;
  d.id = id;
  d.left_margin = left;
  // Equal margins leave the first line without an indent.
  d.first_line_left_margin = left;
  d.flags = flags;
  d.flags2 = flags2;
  return d;
}

}  // namespace testsupport
