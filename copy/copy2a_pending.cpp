// Copy services that another part of the work builds.
#include "copy/copy_services.h"

// not built yet: the table-cell rules of appended rows (every record is left to the copier)
plat::STATUS CopyRowCellRecord(const uint8_t*, uint16_t, uint32_t, rtaction_info*, int* handled) {
  if (handled) *handled = 0;
  return 0;
}
// not built yet: document values shown beside copied fields (nothing is rendered)
plat::STATUS RenderNoteField(const uint8_t*, uint16_t, uint32_t, rtaction_info*) { return 0; }
