// Merging a font-table record met in copied records into the item's table.
#include "KavelRTItem.h"

uint16_t KavelRTItem::MergeWithCDFONTTABLE(const char*, uint16_t, uint32_t) {
  // not built yet: font-table merging from a record (nothing is merged)
  return 0;
}
