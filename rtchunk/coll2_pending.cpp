// Chunk methods another lane builds, as design-element creation calls them.
#include "KavelRTChunk.h"
#include "session/session.h"

uint16_t KavelRTChunk::AppendGraphic(const char*, const char*, const char*) {
  // not built yet: appending a picture; appends nothing
  Status = 0;
  return Status;
}

uint16_t KavelRTChunk::Remove() {
  // not built yet: removing the chunk's records; removes nothing
  Status = 0;
  return Status;
}
