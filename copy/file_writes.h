// Bytes written to files of the file system.
#pragma once
#include <cstdint>

// Writes the bytes to a new file at the path, opened for binary writing: 0,
// or 0xFFFF when the file cannot be opened.
uint16_t WriteBufferToFile(const char* path, const void* bytes, uint16_t count);
