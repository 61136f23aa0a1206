// Note IDs and handles written as numbers in a host's text.
#pragma once

#include <cstdint>

// The unsigned number the text begins with, in the base given, read as the
// C library reads it; 0 when there is none, when it is negative or when it
// does not fit in 32 bits: kept to its low bits it would name another note
// or handle.
uint32_t Unsigned32Text(const char* text, int base);
