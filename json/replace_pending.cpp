// Template filling from JSON.
#include "json/json.h"
#include "session/session.h"

uint16_t ReplaceTextFromJSON(KavelRTChunk*, cJSON*, const char*, uint32_t) {
  // not built yet: replacing the placeholders of the chunk's text
  return kStatusBadInput;
}
