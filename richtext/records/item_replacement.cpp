// Replacing the stored items of one name.
#include "richtext/records/item_replacement.h"

#include <cstring>

#include "platform/item.h"
#include "platform/status.h"

ItemReplacement::ItemReplacement(plat::NOTEHANDLE note, const char* name)
    : note_(note), name_(name), name_length_(uint16_t(name ? std::strlen(name) : 0)) {
  plat::ItemRef ref{};
  plat::STATUS status = plat::ItemFind(note_, name_, name_length_, &ref);
  while (status == 0) {
    old_items_.push_back(ref.item);
    status = plat::ItemFindNext(note_, ref.item, name_, name_length_, &ref);
  }
  if (status != plat::ERR_ITEM_NOT_FOUND) status_ = status;
}

ItemReplacement::~ItemReplacement() {
  if (committed_) return;
  for (const plat::BLOCKID& block : new_items_) plat::ItemDeleteByBlock(note_, block);
}

plat::STATUS ItemReplacement::Append(uint16_t type, const void* value, uint32_t length) {
  plat::BLOCKID block{};
  plat::STATUS status = plat::ItemAppend(note_, 0, name_, name_length_, type, value, length, &block);
  if (status == 0) new_items_.push_back(block);
  return status;
}

plat::STATUS ItemReplacement::Commit() {
  committed_ = true;
  plat::STATUS result = 0;
  for (const plat::BLOCKID& block : old_items_) {
    plat::STATUS status = plat::ItemDeleteByBlock(note_, block);
    if (status && !result) result = status;
  }
  return result;
}
