// Small readers of record fields within a record's length, which the
// engine's walk, matcher and helpers and the builders share. Field offsets
// are those of format/record_layout.h.
#pragma once
#include <cstdint>

#include "format/record_layout.h"
#include "richtext/cdrecord/cdrecord.h"

// The 16-bit word at `offset` of a record of `length` bytes; 0 beyond it.
inline uint16_t RecordWord(const uint8_t* record, uint32_t length, uint32_t offset) {
  return record && offset + 2 <= length ? ReadWord(record + offset) : 0;
}
inline uint32_t RecordDword(const uint8_t* record, uint32_t length, uint32_t offset) {
  return record && offset + 4 <= length ? ReadDword(record + offset) : 0;
}
inline uint8_t RecordByte(const uint8_t* record, uint32_t length, uint32_t offset) {
  return record && offset < length ? record[offset] : 0;
}
// The signature a BEGIN or END record names.
inline uint16_t BegunSignature(const uint8_t* record, uint32_t length) {
  return RecordWord(record, length, kGroupSignature);
}
