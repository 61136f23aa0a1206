// Fields added from a JSON description.
#include "json/json.h"

char* AppendFieldsFromJSON(KavelRTChunk*, cJSON*, const char*, const char*, const char*) {
  // not built yet: fields from JSON (no field is added, no result)
  return nullptr;
}
