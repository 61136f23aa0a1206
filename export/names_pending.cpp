// Name expansion that is not built yet. It writes nothing and answers a
// failed look-up, which its callers handle.
#include "export/mail_names.h"
#include "format/statuses.h"

uint16_t ExpandNames(RAZAviZiredod* /*session*/, const char* /*server*/, const char* /*view*/,
                     const char* /*name*/, const char* /*address_item*/, char* /*output*/, uint16_t /*size*/,
                     int /*group_mode*/, int /*bare*/, int /*display_mode*/, int /*header_lines*/,
                     const char* /*label*/, char* /*group_address*/, void* /*reserved*/, int* /*continuation*/,
                     std::FILE* /*file*/) {
  // not built yet: names looked up in the directory (nothing is written; the look-up fails)
  return kStatusBadArgument;
}
