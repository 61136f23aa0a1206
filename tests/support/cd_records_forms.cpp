/*
 * Builds the records of form fields, writing counts and lengths ahead of the texts they describe
 * so that both stay in step.
 */
#include "tests/support/cd_records_forms.h"

namespace testsupport {

Bytes NamedFieldRecord(uint16_t flags, uint16_t data_type, const std::string& name,
                       const std::vector<std::string>& keywords) {
  // Built apart because its byte size is written before the name. Keywords "ab" and "c" take 2 + 4
  // + 3 = 9 bytes; without keywords even the count is left out.
  ByteWriter list;
  if (!keywords.empty()) {
    list.U16(uint16_t(keywords.size()));
    for (const std::string& k : keywords) list.U16(uint16_t(k.size()));
    for (const std::string& k : keywords) list.Text(k);
  }
  ByteWriter w;
  w.U16(flags).U16(data_type).Zeros(14).U16(0).U16(0).U16(0).U16(0).U16(uint16_t(name.size())).U16(0);
  w.U16(uint16_t(list.bytes().size())).Text(name).Raw(list.bytes());
  return Record(0xFF8A, w.Take());
}

Bytes KeywordChoicesRecord(uint16_t flags, const std::vector<KeywordChoice>& choices) {
  ByteWriter w;
  w.U32(0x0A000001).U16(uint16_t(choices.size())).U16(flags);
  for (const KeywordChoice& c : choices) w.U8(c.selected ? '1' : '0');
  w.U16(uint16_t(choices.size()));
  for (const KeywordChoice& c : choices) w.U16(uint16_t(c.text.size()));
  for (const KeywordChoice& c : choices) w.Text(c.text);
  return Record(0xFF8F, w.Take());
}

Bytes EmbeddedControlRecord(uint16_t type, uint32_t flags) {
  ByteWriter w;
  // The 18 taken off are the 4-byte header and the 14 body bytes already written.
  w.U32(flags).Zeros(8).U16(type).Zeros(36 - 18);
  return Record(0xFFF7, w.Take());
}

}  // namespace testsupport
