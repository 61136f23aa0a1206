// Builders for table records the shared builders lack.
#pragma once
#include <cstdint>
#include <vector>

#include "tests/support/cd_records.h"

namespace testsupport {

// Data flags (87, byte header): the count of flag words at 2, the element
// type at 4 (131: paragraph references), four zero bytes, the words from 10.
Bytes DataFlagsRecord(uint16_t element_type, const std::vector<uint32_t>& words);

// A pre-table record (0xFFFB) with the column sizing bits of columns 0-31
// and 32-63 at 10 and 14.
Bytes PreTableRecordWithSizing(uint8_t columns, uint32_t low_bits, uint32_t high_bits);

}  // namespace testsupport
