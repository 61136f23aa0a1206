// Record signatures and small record readers shared by the engine's walk,
// matcher and helpers.
#pragma once
#include <cstdint>

#include "richtext/records/records.h"

inline constexpr uint16_t kSigStyleName = 166;
inline constexpr uint16_t kSigLayer = 108;
inline constexpr uint16_t kSigIgnore = 0xFF68;
inline constexpr uint16_t kSigKeywordChoices = 0xFF8F;
inline constexpr uint16_t kSigImageMap = 0xFFF4;
inline constexpr uint16_t kSigTextRtl = 0xFFE4;
inline constexpr uint16_t kSigTextRtlCompanion = 0xFFE5;

inline bool IsBeginRecord(uint16_t s) { return s == kSigBegin; }
inline bool IsEndRecord(uint16_t s) { return s == kSigEnd; }
inline bool IsTextSignature(uint16_t s) { return s == kSigText || s == kSigTextRtl; }
inline bool IsTableBeginSignature(uint16_t s) { return s == 163 || s == 207; }
inline bool IsTableCellSignature(uint16_t s) { return s == 164 || s == 208; }
inline bool IsTableEndSignature(uint16_t s) { return s == 165 || s == 209; }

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
