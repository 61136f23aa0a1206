// Host events of a collection.
#include "KavelCollection.h"

uint16_t KavelCollection::RaiseActOnText(char* /*text*/, uint16_t /*length*/) {
  // not built yet: the collection's ActOnText event (the block is taken as handed on)
  return 0;
}
