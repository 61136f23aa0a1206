// Replacing the stored items of one name without a window in which the note
// holds neither the old nor the new value.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types.h"

class ItemReplacement {
 public:
  // Notes which items of the name the note holds now.
  ItemReplacement(plat::NOTEHANDLE note, const char* name);
  // Removes the new items again unless Commit was called.
  ~ItemReplacement();
  ItemReplacement(const ItemReplacement&) = delete;
  ItemReplacement& operator=(const ItemReplacement&) = delete;

  // The status of listing the old items (0 also when there are none).
  plat::STATUS status() const { return status_; }
  // Appends one new item (flags 0) of that type and value.
  plat::STATUS Append(uint16_t type, const void* value, uint32_t length);
  // The new items stay and the old ones go.
  plat::STATUS Commit();
  size_t appended() const { return new_items_.size(); }

 private:
  plat::NOTEHANDLE note_;
  const char* name_;
  uint16_t name_length_;
  plat::STATUS status_ = 0;
  bool committed_ = false;
  std::vector<plat::BLOCKID> old_items_;
  std::vector<plat::BLOCKID> new_items_;
};
