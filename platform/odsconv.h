// Structure conversion between canonical (stored) and host layout. On this
// little-endian platform both layouts of every structure are its packed form,
// so reading or writing a structure is a copy of its canonical size. One table
// holds the structure-type numbers and their sizes.
#pragma once
#include "platform/types.h"

namespace plat {

// Canonical size of a structure type; 0 for an unknown type.
uint16_t OdsLength(uint16_t structure_type);
// Reads one structure from *src (advanced by its size) into dst.
void OdsReadMemory(const void** src, uint16_t structure_type, void* dst, uint16_t count = 1);
// Writes one structure from src to *dst (advanced by its size).
void OdsWriteMemory(void** dst, uint16_t structure_type, const void* src, uint16_t count = 1);

}  // namespace plat
