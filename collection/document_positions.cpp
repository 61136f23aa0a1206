// The position of a document among the documents of a collection, handed
// to the renderer for the links between the documents of an export.
#include "collection/document_positions.h"

#include <cstring>

#include "KavelCollection.h"
#include "collection/collection_node.h"
#include "render/render.h"

namespace {

uint32_t DocumentPosition(const KavelCollection* collection, const uint8_t* note_unid) {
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

}  // namespace

void RegisterDocumentPositions() { RegisterCollectionPositionFinder(&DocumentPosition); }
