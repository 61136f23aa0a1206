// Writing bytes to a new file.
#pragma once
#include <cstdint>

// Writes `length` bytes to a new file at `path`: 0, or a failure status.
uint16_t WriteBufferToFile(const char* path, const void* data, uint32_t length);
