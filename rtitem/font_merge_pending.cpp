// Merging another note's font table into the item's.
#include "KavelRTItem.h"

uint16_t KavelRTItem::MergeFontTables(uint32_t) {
  // not built yet: font-table merging
  return 0;
}
