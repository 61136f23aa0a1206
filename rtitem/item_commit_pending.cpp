// Committing an item's records to its note.
#include "KavelRTItem.h"

uint16_t KavelRTItem::Commit() {
  // not built yet: writing the loaded records back to the note
  return 0;
}
