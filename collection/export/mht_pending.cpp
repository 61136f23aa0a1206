// The web archive file of a rich text item, for RTFieldsToFiles=MHT.
#include "collection/export/iter_run.h"
#include "format/statuses.h"

uint16_t ExportItemAsWebArchive(iter_run&, KavelRTItem*, const char*) {
  // not built yet: the item's MIME export as a web archive file; writes nothing
  return kStatusBadInput;
}
