// Chunk methods that the renderer's background picture reads.
#include "KavelRTChunk.h"

uint16_t KavelRTChunk::GetPropertyText(const char* /*name*/, char* buffer, uint16_t size) {
  // not built yet: chunk property texts (every property is empty)
  if (buffer && size) buffer[0] = '\0';
  return 0;
}

char* KavelRTChunk::GetEncodedValue(uint16_t /*approximate_maximum*/, uint16_t /*object_to_encode*/,
                                    uint16_t /*encoding*/) {
  // not built yet: encoded chunk values (none)
  return nullptr;
}
