// Bytes written to files of the file system.
#include "copy/file_writes.h"

uint16_t WriteBufferToFile(const char* /*path*/, const void* /*bytes*/, uint16_t /*count*/) {
  // not built yet: writing a buffer to a file (no file is written)
  return 0xFFFF;
}
