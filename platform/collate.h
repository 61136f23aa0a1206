// Comparison of two texts (in the platform's character set) under
// collation flags.
#pragma once
#include <cstdint>
#include <string>

namespace plat {

enum : uint16_t {
  COLLATE_ACCENT_SENSITIVE = 1,
  COLLATE_CASE_SENSITIVE = 2,
};

// <0, 0 or >0 as the first text sorts before, with or after the second.
// Without the flags, accents and case are ignored.
int CollateCompare(const char* a, uint32_t a_length, const char* b, uint32_t b_length,
                   uint16_t flags);

// A byte string whose byte order (memcmp, then length) is the order
// CollateCompare gives under the same flags.
std::string CollateSortKey(const char* text, uint32_t length, uint16_t flags);

}  // namespace plat
