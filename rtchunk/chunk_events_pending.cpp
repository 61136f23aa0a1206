// Host events of a chunk.
#include "KavelRTChunk.h"

uint16_t KavelRTChunk::RaiseActOnText(char* /*text*/, uint16_t /*length*/) {
  // not built yet: the chunk's ActOnText event (the block is taken as handed on)
  return 0;
}
