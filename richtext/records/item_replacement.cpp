// Replacing the stored items of one name.
#include "richtext/records/item_replacement.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/attach.h"
#include "platform/item.h"
#include "platform/status.h"
#include "session/session.h"

// Swaps the items of one name by adding before deleting. The constructor lists the old items,
// Append and Attached track what is new, and Commit deletes the old; without Commit the destructor
// deletes the new instead. The block lists hold only identifiers, so freeing a list deletes
// nothing in the note.
ItemBlockList::~ItemBlockList() { std::free(blocks_); }

bool ItemBlockList::Add(const plat::BLOCKID& block) {
  if (count_ == capacity_) {
    const size_t capacity = capacity_ ? capacity_ * 2 : 8;
    auto* grown = static_cast<plat::BLOCKID*>(std::realloc(blocks_, capacity * sizeof(plat::BLOCKID)));
    // A failed realloc leaves the old array valid, so the blocks listed so far can still be rolled
    // back.
    if (!grown) return false;
    blocks_ = grown;
    capacity_ = capacity;
  }
  blocks_[count_++] = block;
  return true;
}

ItemReplacement::ItemReplacement(plat::NOTEHANDLE note, const char* name)
    : note_(note), name_(name), name_length_(uint16_t(name ? std::strlen(name) : 0)) {
  plat::ItemRef ref{};
  plat::STATUS status = plat::ItemFind(note_, name_, name_length_, &ref);
  while (status == 0) {
    if (!old_items_.Add(ref.item)) {
      // The list is now partial, and a Commit would leave the unlisted old items beside the new
      // ones, so status() has to be checked first.
      status_ = kStatusOutOfMemory;
      return;
    }
    status = plat::ItemFindNext(note_, ref.item, name_, name_length_, &ref);
  }
  if (status != plat::ERR_ITEM_NOT_FOUND) status_ = status;
}

ItemReplacement::~ItemReplacement() {
  if (committed_) return;
  for (const plat::BLOCKID& block : new_items_)
    (void)plat::ItemDeleteByBlock(note_, block);  // rollback: the first failure is the answer
  for (const plat::BLOCKID& block : new_attachments_)
    (void)plat::AttachmentDelete(note_, block);  // rollback: the first failure is the answer
}

plat::STATUS ItemReplacement::Attached(const plat::BLOCKID& file_item) {
  if (new_attachments_.Add(file_item)) return 0;
  (void)plat::AttachmentDelete(note_, file_item);  // untracked, it goes at once: the shortage is the answer
  return kStatusOutOfMemory;
}

plat::STATUS ItemReplacement::Append(uint16_t type, const void* value, uint32_t length) {
  plat::BLOCKID block{};
  return Added(plat::ItemAppend(note_, 0, name_, name_length_, type, value, length, &block), block);
}

plat::STATUS ItemReplacement::Append(std::vector<uint8_t>&& value) {
  plat::BLOCKID block{};
  return Added(plat::ItemAppendValue(note_, 0, name_, name_length_, std::move(value), &block), block);
}

plat::STATUS ItemReplacement::Added(plat::STATUS status, const plat::BLOCKID& block) {
  // An item missing from new_items_ would survive a rollback, so one that cannot be tracked may
  // not stay.
  if (status == 0 && !new_items_.Add(block)) {
    (void)plat::ItemDeleteByBlock(note_, block);  // untracked, it goes at once: the shortage is the answer
    return kStatusOutOfMemory;
  }
  return status;
}

plat::STATUS ItemReplacement::Replaces(const plat::BLOCKID& file_item) {
  return old_attachments_.Add(file_item) ? 0 : kStatusOutOfMemory;
}

plat::STATUS ItemReplacement::Commit() {
  // Set before the deletions: even if one of them fails, the destructor must not remove the new
  // items when old ones are already gone.
  committed_ = true;
  plat::STATUS result = 0;
  for (const plat::BLOCKID& block : old_items_) {
    plat::STATUS status = plat::ItemDeleteByBlock(note_, block);
    // A failure does not stop the loop; the first one is kept and the remaining blocks are still
    // tried.
    if (status && !result) result = status;
  }
  for (const plat::BLOCKID& block : old_attachments_) {
    plat::STATUS status = plat::AttachmentDelete(note_, block);
    if (status && !result) result = status;
  }
  return result;
}
