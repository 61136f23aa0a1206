// Structure conversion between canonical (stored) and host layout. On this
// little-endian platform both layouts of every structure are its packed form,
// so reading or writing a structure is a copy of its canonical size. One table
// holds the structure-type numbers and their sizes.
#pragma once
#include "platform/types.h"

namespace plat {

// Canonical size of a structure type; 0 for an unknown type. Types 115 and
// 116 (records whose body is all variable) give 4, their record header.
uint16_t OdsLength(uint16_t structure_type);
// Reads `count` structures from *src (advanced by their size) into dst. An
// unknown type copies nothing and leaves *src where it was.
void OdsReadMemory(const void** src, uint16_t structure_type, void* dst, uint16_t count = 1);
// Writes `count` structures from src to *dst (advanced by their size).
void OdsWriteMemory(void** dst, uint16_t structure_type, const void* src, uint16_t count = 1);

}  // namespace plat
