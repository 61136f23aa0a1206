// Replacing the stored items of one name without a window in which the note
// holds neither the old nor the new value.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/types.h"

// A growing list of item blocks that reports a failed growth instead of
// throwing.
class ItemBlockList {
 public:
  ItemBlockList() = default;
  ~ItemBlockList();
  ItemBlockList(const ItemBlockList&) = delete;
  ItemBlockList& operator=(const ItemBlockList&) = delete;

  bool Add(const plat::BLOCKID& block);  // false without memory
  size_t size() const { return count_; }
  const plat::BLOCKID* begin() const { return blocks_; }
  const plat::BLOCKID* end() const { return blocks_ + count_; }

 private:
  plat::BLOCKID* blocks_ = nullptr;
  size_t count_ = 0;
  size_t capacity_ = 0;
};

class ItemReplacement {
 public:
  // Notes which items of the name the note holds now.
  ItemReplacement(plat::NOTEHANDLE note, const char* name);
  // Removes the new items, and the attachments made for them, again unless
  // Commit was called.
  ~ItemReplacement();
  ItemReplacement(const ItemReplacement&) = delete;
  ItemReplacement& operator=(const ItemReplacement&) = delete;

  // The status of listing the old items (0 also when there are none; 263
  // when they could not all be noted).
  [[nodiscard]] plat::STATUS status() const { return status_; }
  // Appends one new item (flags 0) of that type and value: its status, or
  // 263 (the item taken out again) when it cannot be noted.
  [[nodiscard]] plat::STATUS Append(uint16_t type, const void* value, uint32_t length);
  // The same for a stored value (type word first) that the new item takes
  // over instead of copying.
  [[nodiscard]] plat::STATUS Append(std::vector<uint8_t>&& value);
  // Notes an attachment made for the new items (a part file they name): it
  // goes with them unless Commit is called. 263 (the attachment removed at
  // once) when it cannot be noted.
  [[nodiscard]] plat::STATUS Attached(const plat::BLOCKID& file_item);
  // Notes an attachment that only the old items use (a part file they
  // name): it goes with them at Commit. 263 when it cannot be noted.
  [[nodiscard]] plat::STATUS Replaces(const plat::BLOCKID& file_item);
  // The new items stay and the old ones go.
  [[nodiscard]] plat::STATUS Commit();
  size_t appended() const { return new_items_.size(); }

 private:
  // Notes a new item's block; 263 (the item taken out again) when it cannot.
  plat::STATUS Added(plat::STATUS status, const plat::BLOCKID& block);

  plat::NOTEHANDLE note_;
  const char* name_;
  uint16_t name_length_;
  plat::STATUS status_ = 0;
  bool committed_ = false;
  ItemBlockList old_items_;
  ItemBlockList new_items_;
  ItemBlockList new_attachments_;
  ItemBlockList old_attachments_;
};
