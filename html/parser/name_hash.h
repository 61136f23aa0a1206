// The hash of the parser's dictionaries: h = c + 31 h over the bytes of a
// name (each taken as a signed 8-bit value, wrapping 32-bit arithmetic),
// read as unsigned and taken modulo the bucket count.
#pragma once
#include <cstdint>

inline constexpr uint32_t kTagBuckets = 397;
inline constexpr uint32_t kAttributeBuckets = 398;
inline constexpr uint32_t kEntityBuckets = 797;
inline constexpr uint32_t kOptionBuckets = 137;

// `fold_upper`: the option dictionary hashes the upper-case form of each byte.
inline uint32_t DictionaryHash(const char* name, uint32_t buckets, bool fold_upper = false) {
  uint32_t h = 0;
  for (const char* p = name; p && *p; ++p) {
    int32_t c = static_cast<int8_t>(*p);  // NOLINT(bugprone-signed-char-misuse): the hash takes each byte as signed
    if (fold_upper && c >= 'a' && c <= 'z') c -= 'a' - 'A';
    h = static_cast<uint32_t>(c) + 31u * h;
  }
  return h % buckets;
}
