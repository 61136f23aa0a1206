// The web archive file of a rich text item, for RTFieldsToFiles=MHT: the
// item's MIME export written to the file, rendered as XHTML with the run's
// generation options.
#include <cstring>

#include "KavelCollection.h"
#include "KavelRTItem.h"
#include "collection/export/iter_run.h"
#include "format/statuses.h"

uint16_t ExportItemAsWebArchive(iter_run& run, KavelRTItem* item, const char* path) {
  if (!item || !path || !path[0]) return kStatusBadArgument;
  const char* generation = run.generation ? run.generation : "";
  const size_t length = std::strlen(generation);
  item->ExportToMIME(path, "", "", "XHTML", "", 0, generation, static_cast<uint16_t>(length > 0xFFFF ? 0xFFFF : length),
                     run.collection ? run.collection->QueryLinkData : nullptr);
  if (item->Status != 0) return item->Status;
  return item->Error != 0 ? item->Error : 0;
}
