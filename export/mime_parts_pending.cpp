// Parts of the MIME export that are not built yet. Each writes nothing and
// answers a bad-input status, which its caller reports.
#include "export/mime_export.h"
#include "session/session.h"

uint16_t WriteStoredMimeItems(mime_export& /*x*/) {
  // not built yet: the stored MIME parts written out unchanged (nothing is written)
  return kStatusBadInput;
}

uint16_t WriteMIMEItemsToFile(RAZAviZiredod* /*session*/, plat::NOTEHANDLE /*note*/, const char* /*item_name*/,
                              std::FILE* /*file*/, int /*mode*/) {
  // not built yet: the stored MIME parts of an item to a file (nothing is written)
  return kStatusBadInput;
}

uint16_t WriteMIMEItemsToCache(RAZAviZiredod* /*session*/, plat::NOTEHANDLE /*note*/, const char* /*item_name*/,
                               int /*mode*/) {
  // not built yet: the stored MIME parts of an item to the "ActOnText" cache (nothing is written)
  return kStatusBadInput;
}
