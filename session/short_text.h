// The length of a terminated text handed on with a 16-bit length (to a
// host's event handler, for one): 0 for no text, at most 0xFFFF.
#pragma once
#include <cstdint>
#include <cstring>

inline uint16_t ShortTextLength(const char* text) {
  return text ? static_cast<uint16_t>(strnlen(text, 0xFFFF)) : 0;
}
