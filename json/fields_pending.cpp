// Fields added from a JSON description.
#include "KavelRTChunk.h"
#include "format/statuses.h"
#include "json/json.h"

char* AppendFieldsFromJSON(KavelRTChunk* chunk, cJSON*, const char*, const char*, const char*) {
  // not built yet: fields from JSON (no field is added, no result; the chunk reports bad input)
  if (chunk) chunk->Status = chunk->Error = kStatusBadInput;
  return nullptr;
}
