// The collection's part in a thread map: the walk of its nodes that the
// chunk's thread map lists, registered with the chunk.
#include "collection/collection_thread_map.h"

#include <cstring>

#include "KavelCollection.h"
#include "collection/collection_node.h"
#include "rtchunk/rtchunk.h"

namespace {

std::vector<thread_entry> CollectionThreadEntries(const KavelCollection* collection) {
  std::vector<thread_entry> entries;
  for (const kavel_collection* node = collection ? collection->FirstNode : nullptr; node;
       node = node->next) {
    thread_entry entry{node->response_level, node->key.note_unid, {}, node->IsSingleDocument()};
    if (const collection_document* document = node->Document())
      entry.title.assign(document->title, strnlen(document->title, sizeof document->title));
    entries.push_back(entry);
  }
  return entries;
}

constexpr ThreadMapHook kThreadMapHook{CollectionThreadEntries};

}  // namespace

void RegisterCollectionThreadMap() { RegisterThreadMapHook(&kThreadMapHook); }
