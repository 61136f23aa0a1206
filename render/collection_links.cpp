// Links between the documents of a collection being exported: the finder
// the collection registers.
#include "render/collection_links.h"

#include <atomic>

namespace {

std::atomic<CollectionPositionFinder> g_finder{nullptr};

}  // namespace

void RegisterCollectionPositionFinder(CollectionPositionFinder finder) {
  g_finder.store(finder, std::memory_order_release);
}

uint32_t CollectionDocumentPosition(const KavelCollection* collection, const uint8_t* note_unid) {
  const CollectionPositionFinder finder = g_finder.load(std::memory_order_acquire);
  return finder ? finder(collection, note_unid) : 0;
}
