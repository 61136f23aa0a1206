// Copies of the stored items of one name, put back after a failed change.
#include "rtitem/kept_items.h"

#include <cstring>
#include <new>
#include <utility>

#include "format/statuses.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "richtext/records/records.h"

// The name is kept as a pointer, not copied, so the caller's text must outlive this object;
// PutBack searches with it again.
KeptItems::KeptItems(plat::NOTEHANDLE note, const char* name)
    : note_(note), name_(name), name_length_(uint16_t(name ? std::strlen(name) : 0)) {
  try {
    status_ = Copy();
  } catch (const std::bad_alloc&) {
    // A partial set of copies is dropped, and the non-zero status makes PutBack return before it
    // touches the note.
    items_.clear();
    status_ = kStatusOutOfMemory;
  }
}

plat::STATUS KeptItems::Copy() {
  plat::ItemRef ref{};
  plat::STATUS status = plat::ItemFind(note_, name_, name_length_, &ref);
  while (status == 0) {
    const auto* value = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
    if (!value) return kStatusOutOfMemory;
    Item kept{ref.flags, std::vector<uint8_t>(value, value + ref.length)};
    plat::UnlockBlock(ref.value);
    items_.push_back(std::move(kept));
    status = plat::ItemFindNext(note_, ref.item, name_, name_length_, &ref);
  }
  // Not finding a further item is the normal end of the walk. A note without the item also gives
  // 0, with no copies.
  return status == plat::ERR_ITEM_NOT_FOUND ? 0 : status;
}

plat::STATUS KeptItems::PutBack() {
  if (status_) return status_;
  ItemReplacement replacement(note_, name_);
  if (const plat::STATUS status = replacement.status()) return status;
  // Moves out the value bytes alone; each entry keeps its flags, which RestoreFlags reads after
  // the commit.
  for (Item& item : items_)
    if (const plat::STATUS status = replacement.Append(std::move(item.value))) return status;
  if (const plat::STATUS status = replacement.Commit()) return status;
  return RestoreFlags();
}

// The replacement appends with flags 0: the items of the name are now the
// copies, in their order.
plat::STATUS KeptItems::RestoreFlags() const {
  plat::ItemRef ref{};
  plat::STATUS status = plat::ItemFind(note_, name_, name_length_, &ref);
  // Stored items and copies are walked in step. The status is tested at the top of the loop, so
  // the search that finds nothing after the last copy is no failure.
  for (const Item& item : items_) {
    if (status) return status;
    if (ref.flags != item.flags)
      if (const plat::STATUS set = plat::ItemSetFlags(note_, ref.item, item.flags)) return set;
    status = plat::ItemFindNext(note_, ref.item, name_, name_length_, &ref);
  }
  return 0;
}
