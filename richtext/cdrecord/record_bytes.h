// The bytes of a stored record: little-endian words and double words, and
// the three header forms. The first word's high byte picks the form: 0x00
// long (32-bit length after the word), 0xFF word (16-bit length), anything
// else byte (the high byte is the length, the low byte the signature).
#pragma once
#include <cstdint>

inline constexpr uint32_t kLongestRecord = 65405;     // longer ones are cut
inline constexpr uint32_t kTruncatedLength = 64894;   // ... to this length
inline constexpr uint32_t kLongestConvertible = 64382;

enum class HeaderForm : uint8_t { kByte, kWord, kLong };

inline uint16_t ReadWord(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
inline uint32_t ReadDword(const void* p) {
  const auto* b = static_cast<const uint8_t*>(p);
  return uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
}
inline void WriteWord(void* p, uint16_t v) {
  auto* b = static_cast<uint8_t*>(p);
  b[0] = uint8_t(v);
  b[1] = uint8_t(v >> 8);
}
inline void WriteDword(void* p, uint32_t v) {
  auto* b = static_cast<uint8_t*>(p);
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(v >> (8 * i));
}

inline HeaderForm HeaderFormOf(uint16_t first_word) {
  const uint8_t high = uint8_t(first_word >> 8);
  if (high == 0x00) return HeaderForm::kLong;
  if (high == 0xFF) return HeaderForm::kWord;
  return HeaderForm::kByte;
}
inline uint32_t HeaderSizeOf(HeaderForm form) {
  return form == HeaderForm::kLong ? 6 : form == HeaderForm::kWord ? 4 : 2;
}
