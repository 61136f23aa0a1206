// Writing bytes to a new file.
#include "copy/file_write.h"

uint16_t WriteBufferToFile(const char*, const void*, uint32_t) {
  // not built yet: writing a buffer to a new file (nothing is written)
  return 0;
}
