// Links between the documents of a collection being exported.
#include "render/collection_links.h"

#include <cstring>

#include "KavelCollection.h"
#include "collection/collection.h"

uint32_t CollectionDocumentPosition(const KavelCollection* collection, const uint8_t* note_unid) {
  if (!collection || !note_unid) return 0;
  uint32_t position = 0;
  for (const kavel_collection* node = collection->FirstNode; node; node = node->next) {
    ++position;
    if ((node->flags & kNodeSingleDocument) &&
        std::memcmp(&node->key.note_unid, note_unid, sizeof node->key.note_unid) == 0)
      return position;
  }
  return 0;
}
