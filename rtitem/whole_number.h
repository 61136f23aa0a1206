// A number given as a double taken as the whole number a field or a request
// holds, defined for every value.
#pragma once

#include <cstdint>

// The value cut toward zero and kept modulo 2^32, as a signed 32-bit number:
// 0 for a value that is no number or infinite.
int32_t WholeNumberWrapped(double value);

// The low 16 bits of the value cut toward zero (0 for no number or infinity).
inline uint16_t WholeNumberLow16(double value) { return uint16_t(WholeNumberWrapped(value)); }
