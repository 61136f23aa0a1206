// The HTML import's record sink.
#include "html/import/import_sink.h"

plat::STATUS AppendImportedRecord(const void* /*record*/, uint16_t /*signature*/,
                                  uint32_t /*length*/, void* /*import_context*/) {
  // not built yet: the HTML import's own output list (takes nothing)
  return 0;
}

cdrecord_info* ImportAnchorRecord(void* /*import_context*/) {
  // not built yet: the HTML import's own output list (no anchor)
  return nullptr;
}
