// The collection object and its nodes: construction, destruction, the
// look-up of a node by document UNID and the walk from one document to the
// next.
#include "KavelCollection.h"
#include "session/session.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "RAZAviZiredod.h"
#include "collection/collection_index.h"
#include "collection/collection_node.h"
#include "collection/form_cache.h"
#include "platform/alloc_hook.h"
#include "platform/memory.h"

// Holds a collection's nodes in a linked list, in the order they were added, with an index for
// finding them by UNID. A node given an owner and a key joins both as it is constructed, and the
// collection deletes it at the end. A node stands either for one document or for a view whose
// entries are read one at a time; GetNext walks both kinds as one sequence, a view-backed node
// carrying its current document in its own key.
KavelCollection::KavelCollection(RAZAviZiredod* session) : Session(session) {}

KavelCollection::~KavelCollection() {
  const int slots = DatabaseCount < kCollectionDatabases ? DatabaseCount : kCollectionDatabases;
  for (int slot = 0; slot < slots; ++slot) {
    free(PathTexts[slot]);
    free(ServerTexts[slot]);
    PathTexts[slot] = ServerTexts[slot] = nullptr;
    form_cache_entry* cache = FormCaches[slot];  // by value: the host's layout leaves the table unaligned
    FreeFormCache(&cache);
    // FreeFormCache nulls the head, so CloseAllDatabases, which frees the caches again, finds this
    // slot empty.
    FormCaches[slot] = cache;
  }
  while (collection_category* category = FirstCategory) {
    FirstCategory = category->next;
    free(category);
  }
  LastCategory = nullptr;
  // Nodes are deleted before CloseAllDatabases runs, so views held by view-backed nodes are closed
  // ahead of the collection's database handles.
  kavel_collection* node = FirstNode;
  while (node) {
    kavel_collection* next = node->next;
    delete node;
    node = next;
  }
  FirstNode = LastNode = nullptr;
  FreeNodeIndex(this);
  CloseAllDatabases();
  free(RenderWithFormPattern);
  RenderWithFormPattern = nullptr;
  if (Session) Session->RemoveFromCOLLList(this);
}

kavel_collection* KavelCollection::ExistsInCollection(const plat::UNIVERSALNOTEID* unid) {
  return Guarded(this, [&]() -> kavel_collection* {
    return unid ? FindNodeByUNID(this, unid) : nullptr;
  }, nullptr);
}

// When the look-up fails, a view-backed first node is returned with the UNID written into its key.
// The view is not searched, and the node is shared: the next such call or a walk overwrites that
// key.
kavel_collection* KavelCollection::ExistsInCollectionOrView(const plat::UNIVERSALNOTEID* unid) {
  return Guarded(this, [&]() -> kavel_collection* {
    if (kavel_collection* node = ExistsInCollection(unid)) return node;
    if (!unid || !FirstNode || !FirstNode->IsViewBacked()) return nullptr;
    FirstNode->key.note_unid = *unid;
    return FirstNode;
  }, nullptr);
}

// ---- nodes

void AppendNode(KavelCollection* owner, kavel_collection* node) {
  node->next = nullptr;
  if (!owner->FirstNode)
    owner->FirstNode = node;
  else
    owner->LastNode->next = node;
  owner->LastNode = node;
  IndexAppendedNode(owner, node);
}

// Without an owner or key the node stays empty and unlinked. If the record's calloc fails, the
// node is still appended, only without kNodeRecordAllocated, and AllocateDocRecord can try again.
kavel_collection::kavel_collection(KavelCollection* owner_, const collection_key* key_, int allocate)
    : content(nullptr), flags(0), key{}, count(0), response_level(0), next(nullptr), owner(owner_) {
  if (!key_ || !owner_) return;
  flags = kNodeSingleDocument;
  if (allocate) {
    content = calloc(1, sizeof(collection_document));
    if (content) flags |= kNodeRecordAllocated;
  }
  key = *key_;
  count = 1;
  owner_->Count += 1;
  AppendNode(owner_, this);
}

kavel_collection::~kavel_collection() {
  if (IsSingleDocument()) {
    free(content);
  } else if (view_iterator* iterator = Iterator()) {
    if (iterator->collection) plat::ViewClose(iterator->collection);
    free(iterator);
  }
  content = nullptr;
  flags = 0;
  count = 0;
}

kavel_collection* NewDocumentNode(KavelCollection* owner, const collection_key* key, int allocate) {
  if (!owner || !key || !plat::AllocationAllowed()) return nullptr;
  return new (std::nothrow) kavel_collection(owner, key, allocate);
}

int kavel_collection::AllocateDocRecord() {
  if (!IsSingleDocument()) return 0;
  if (flags & kNodeRecordAllocated) return 1;
  content = calloc(1, sizeof(collection_document));
  if (!content) return 0;
  flags |= kNodeRecordAllocated;
  return 1;
}

namespace {

// One entry of a view-backed node: its UNID becomes the node's current
// document. False when the node has no more.
bool ReadNodeEntry(kavel_collection* node, view_iterator* iterator, int first) {
  // Zero here means "no document". Clearing it first keeps the previous entry's UNID from passing
  // for a new one when nothing is read.
  node->key.note_unid.File.Innards[0] = 0;
  if (first) {
    iterator->batch_index = 0;
    plat::ViewPositionFirst(&iterator->position);
  } else if (iterator->batch_count != 0 && iterator->batch_index >= iterator->batch_count) {
    // A batch_count of 0 sets no limit. With 3, the call after the third document stops here
    // without reading.
    return false;
  }
  plat::DHANDLE buffer = 0;
  uint32_t length = 0, skipped = 0, returned = 0;
  uint16_t signal = 0;
  // The first read skips nothing and takes the entry at the start position; later reads skip 1 to
  // get past the entry already returned.
  plat::STATUS status = plat::ViewReadEntries(
      iterator->collection, &iterator->position, plat::NAVIGATE_NEXT, first ? 0 : 1,
      plat::NAVIGATE_NEXT, 1, plat::READ_MASK_NOTEUNID, &buffer, &length, &skipped, &returned, &signal);
  bool got = status == 0 && returned > 0 && buffer && length >= sizeof(plat::UNIVERSALNOTEID);
  if (got) {
    memcpy(&node->key.note_unid, plat::MemLock(buffer), sizeof(plat::UNIVERSALNOTEID));
    plat::MemUnlock(buffer);
    // A category entry is no document and does not count toward the limit.
    if (node->key.note_unid.File.Innards[0] != 0) iterator->batch_index += 1;
  }
  if (buffer) plat::MemFree(buffer);
  return got;
}

}  // namespace

// Pass first = 1 to start at the node's own first document, then the returned node with 0 to go
// on. For a view holding a category, A and B, followed by single document C, the calls give the
// view node with A, the same node with B, then C's node. Use the key before the next call, which
// overwrites it.
kavel_collection* kavel_collection::GetNext(kavel_collection* node, int first, int one_step) {
  while (node) {
    if (node->IsSingleDocument()) {
      if (first) return node;
    } else if (view_iterator* iterator = node->Iterator()) {
      // Entries without a UNID (categories) are passed over whatever the
      // step: a walk hands out documents only.
      (void)one_step;
      for (;;) {
        if (!ReadNodeEntry(node, iterator, first)) break;
        // Cleared after each read; otherwise a leading category would send the loop back to the
        // start of the view forever.
        first = 0;
        if (node->key.note_unid.File.Innards[0] != 0) return node;
      }
    }
    node = node->next;
    first = 1;
  }
  return nullptr;
}
