// A platform memory block, locked while it lives.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/memory.h"
#include "platform/types.h"
#include "session/session.h"

class LockedBlock {
 public:
  // status() is the platform's status when the block cannot be had, 263
  // when it cannot be locked (the block is then freed again).
  explicit LockedBlock(size_t size) {
    status_ = plat::MemAlloc(size, &handle_);
    if (status_ == 0) {
      data_ = static_cast<uint8_t*>(plat::MemLock(handle_));
      if (!data_) status_ = kStatusOutOfMemory;
    }
  }
  ~LockedBlock() {
    if (!handle_) return;
    if (data_) plat::MemUnlock(handle_);
    plat::MemFree(handle_);
  }
  LockedBlock(const LockedBlock&) = delete;
  LockedBlock& operator=(const LockedBlock&) = delete;
  [[nodiscard]] plat::STATUS status() const { return status_; }
  uint8_t* data() const { return data_; }

 private:
  plat::DHANDLE handle_ = 0;
  uint8_t* data_ = nullptr;
  plat::STATUS status_ = 0;
};
