// The thread map of a collection export.
#include "rtchunk/chunk_generation.h"

void WriteThreadMap(render_info*, KavelRTChunk*, KavelCollection*, const char*) {
  // not built yet: the thread map (the collection's document nodes)
}
