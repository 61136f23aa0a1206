// Text edits of a chunk.
#include "KavelRTChunk.h"
#include "session/statuses.h"

// not built yet: appending text to a chunk; nothing is appended.
uint16_t KavelRTChunk::AppendText(const char* /*text*/, uint16_t /*length*/,
                                  const char* /*font_spec*/) {
  return kStatusBadInput;
}
