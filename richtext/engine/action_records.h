// Record signatures and small record readers shared by the engine's walk,
// matcher and helpers.
#pragma once
#include <cstdint>

#include "richtext/records/records.h"

inline constexpr uint16_t kSigLayer = 108;
inline constexpr uint16_t kSigIgnore = kSigLargeParagraph;  // a group the walk passes over
inline constexpr uint16_t kSigImageMap = 0xFFF4;
inline constexpr uint16_t kSigTextRtlCompanion = 0xFFE5;

inline bool IsBeginRecord(uint16_t s) { return s == kSigBegin; }
inline bool IsEndRecord(uint16_t s) { return s == kSigEnd; }
inline bool IsTextSignature(uint16_t s) { return s == kSigText || s == kSigTextRtl; }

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
// The signature a BEGIN or END record names (its word at 4).
inline uint16_t BegunSignature(const uint8_t* record, uint32_t length) {
  return RecordWord(record, length, 4);
}
