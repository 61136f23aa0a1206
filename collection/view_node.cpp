// The view-backed node: one node that stands for the documents of a view and
// hands them out one by one as the collection is walked.
#include <cstdlib>
#include <cstring>

#include "KavelCollection.h"
#include "collection/collection_node.h"
#include "platform/alloc_hook.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/view.h"

void AppendNode(KavelCollection* owner, kavel_collection* node);

namespace {

// The entries of a read that are documents (category entries are not).
uint32_t DocumentsIn(plat::DHANDLE buffer, uint32_t length, uint32_t returned) {
  if (!buffer) return 0;
  const auto* ids = static_cast<const plat::NOTEID*>(plat::MemLock(buffer));
  uint32_t documents = 0;
  const uint32_t held = length / sizeof(plat::NOTEID) < returned ? length / sizeof(plat::NOTEID) : returned;
  for (uint32_t i = 0; ids && i < held; ++i)
    if (!(ids[i] & plat::NOTEID_CATEGORY)) ++documents;
  plat::MemUnlock(buffer);
  return documents;
}

// Documents of the view from its first one, at most `limit`; a failed read
// ends the count early.
uint32_t CountViewEntries(view_iterator* iterator, uint32_t limit) {
  uint32_t count = 0;
  bool first = true;
  for (;;) {
    plat::DHANDLE buffer = 0;
    uint32_t length = 0, skipped = 0, returned = 0;
    uint16_t signal = 0;
    plat::STATUS status = plat::ViewReadEntries(
        iterator->collection, &iterator->position, plat::NAVIGATE_NEXT, first ? 0 : 1, plat::NAVIGATE_NEXT,
        plat::VIEW_ALL_ENTRIES, plat::READ_MASK_NOTEID, &buffer, &length, &skipped, &returned, &signal);
    const uint32_t documents = status == 0 ? DocumentsIn(buffer, length, returned) : 0;
    if (buffer) plat::MemFree(buffer);
    if (status != 0) break;
    first = false;
    count = documents > limit - count ? limit : count + documents;
    if (count >= limit || !(signal & plat::SIGNAL_MORE_TO_DO) || returned == 0) break;
  }
  return count;
}

}  // namespace

kavel_collection::kavel_collection(KavelCollection* owner_, plat::HCOLLECTION collection,
                                   const collection_key* key_, const char* form)
    : content(nullptr), flags(0), key{}, count(0), response_level(0), next(nullptr), owner(owner_) {
  if (!collection || !owner_) return;
  auto* iterator =
      plat::AllocationAllowed() ? static_cast<view_iterator*>(calloc(1, sizeof(view_iterator))) : nullptr;
  if (!iterator) return;
  flags = kNodeViewBacked;
  content = iterator;
  iterator->collection = collection;
  if (form) {
    strncpy(iterator->form, form, sizeof iterator->form - 1);
  }
  iterator->batch_count = owner_->MaxToAdd;
  plat::ViewPositionFirst(&iterator->position);
  count = CountViewEntries(iterator, owner_->MaxToAdd);
  plat::ViewPositionFirst(&iterator->position);
  if (key_) key = *key_;
  owner_->Count += count;
  AppendNode(owner_, this);
}
