// The JSON imports of a database.
#include "json/json.h"

#include "session/session.h"

uint16_t AddDocsFromJSON(RAZAviZiredod*, uint32_t, uint16_t, const char*, const char*, const char*,
                         uint32_t* count, void*) {
  // not built yet: documents created from JSON; creates nothing
  if (count) *count = 0;
  return kStatusBadInput;
}

uint16_t AddViewFromJSON(RAZAviZiredod*, uint32_t, const char*, cJSON*, const char*) {
  // not built yet: a view created from a JSON description; creates nothing
  return kStatusBadInput;
}

uint16_t UpdateDocsFromJSON(RAZAviZiredod*, uint32_t, uint16_t, const char*, const char*, const char*, void*) {
  // not built yet: documents updated from JSON; changes nothing
  return kStatusBadInput;
}
