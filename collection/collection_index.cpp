// The look-up of a collection's nodes by document UNID.
#include "collection/collection_index.h"

#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

#include "KavelCollection.h"
#include "collection/collection_node.h"

namespace {

struct UnidKey {
  plat::UNIVERSALNOTEID unid;
  bool operator==(const UnidKey& other) const { return memcmp(&unid, &other.unid, sizeof unid) == 0; }
};
struct UnidHash {
  size_t operator()(const UnidKey& key) const {
    uint64_t words[2];
    memcpy(words, &key.unid, sizeof words);
    return static_cast<size_t>(words[0] * 0x9E3779B97F4A7C15ull ^ words[1]);
  }
};

struct Place {
  kavel_collection* node;
  uint64_t order;  // place in the list, from the head
};

}  // namespace

// Single-document nodes by UNID (the first of each UNID), and the
// view-backed nodes, whose UNID changes as they are walked.
struct collection_index {
  std::unordered_map<UnidKey, Place, UnidHash> documents;
  std::vector<Place> view_nodes;
  uint64_t next_order = 0;
  kavel_collection* last_indexed = nullptr;
};

namespace {

void Add(collection_index* index, kavel_collection* node) {
  const Place place{node, index->next_order++};
  if (node->IsViewBacked())
    index->view_nodes.push_back(place);
  else if (node->IsSingleDocument())
    index->documents.try_emplace(UnidKey{node->key.note_unid}, place);
  index->last_indexed = node;
}

// The index of the collection, built from its list when there is none; null
// without memory (the caller walks the list then).
collection_index* IndexOf(KavelCollection* collection) {
  if (collection->NodeIndex) return collection->NodeIndex;
  auto* index = new (std::nothrow) collection_index;
  if (!index) return nullptr;
  try {
    for (kavel_collection* node = collection->FirstNode; node; node = node->next) Add(index, node);
  } catch (const std::bad_alloc&) {
    delete index;
    return nullptr;
  }
  collection->NodeIndex = index;
  return index;
}

kavel_collection* WalkForUNID(KavelCollection* collection, const plat::UNIVERSALNOTEID* unid) {
  for (kavel_collection* node = collection->FirstNode; node; node = node->next)
    if (memcmp(&node->key.note_unid, unid, sizeof *unid) == 0) return node;
  return nullptr;
}

}  // namespace

kavel_collection* FindNodeByUNID(KavelCollection* collection, const plat::UNIVERSALNOTEID* unid) {
  collection_index* index = IndexOf(collection);
  if (!index || index->last_indexed != collection->LastNode) return WalkForUNID(collection, unid);
  const Place* best = nullptr;
  auto found = index->documents.find(UnidKey{*unid});
  if (found != index->documents.end()) best = &found->second;
  for (const Place& place : index->view_nodes) {
    if (best && place.order > best->order) break;
    if (memcmp(&place.node->key.note_unid, unid, sizeof *unid) == 0) {
      best = &place;
      break;
    }
  }
  return best ? best->node : nullptr;
}

void IndexAppendedNode(KavelCollection* collection, kavel_collection* node) {
  collection_index* index = collection->NodeIndex;
  if (!index) return;
  try {
    Add(index, node);
  } catch (const std::bad_alloc&) {
    ResetNodeIndex(collection);
  }
}

void ResetNodeIndex(KavelCollection* collection) { FreeNodeIndex(collection); }

void FreeNodeIndex(KavelCollection* collection) {
  delete collection->NodeIndex;
  collection->NodeIndex = nullptr;
}
