// Handing texts out to callers' buffers (internal to the platform).
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/types.h"

namespace plat {

// Copies text into `out` cut to size - 1 bytes (then ERR_TRUNCATED), always
// terminated; *length (when given) receives the bytes written.
[[nodiscard]] STATUS CopyText(const std::string& text, char* out, uint16_t size, uint16_t* length);

// A fixed-size text field of a record: up to its first zero byte, never past
// its end.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace plat
