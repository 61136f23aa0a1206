#include "tests/support/cd_records_tables.h"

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
    record[10 + i] = uint8_t(low_bits >> (8 * i));
    record[14 + i] = uint8_t(high_bits >> (8 * i));
  }
  return record;
}

}  // namespace testsupport
