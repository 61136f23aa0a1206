// Chunk methods that the renderer's background picture reads.
#include "KavelRTChunk.h"

void KavelRTChunk::ConvertBitmaps(const char* /*properties*/) {
  // not built yet: converting bitmaps (nothing is converted)
}
