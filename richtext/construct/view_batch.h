// One read of view entries, its buffer freed when the next read replaces it.
#pragma once
#include <cstdint>

#include "platform/memory.h"
#include "platform/view.h"

struct ViewBatch {
  plat::DHANDLE buffer = 0;
  uint32_t length = 0;
  uint32_t returned = 0;
  uint16_t signal = 0;

  ViewBatch() = default;
  ViewBatch(const ViewBatch&) = delete;
  ViewBatch& operator=(const ViewBatch&) = delete;
  ~ViewBatch() { Release(); }

  void Release() {
    if (buffer) plat::MemFree(buffer);
    buffer = 0;
    length = returned = 0;
  }
  [[nodiscard]] plat::STATUS Read(plat::HCOLLECTION collection, plat::COLLECTIONPOSITION* position, uint16_t skip_navigator,
                    uint32_t skip_count, uint16_t return_navigator, uint32_t count, uint32_t mask) {
    Release();
    uint32_t skipped = 0;
    return plat::ViewReadEntries(collection, position, skip_navigator, skip_count, return_navigator, count,
                                 mask, &buffer, &length, &skipped, &returned, &signal);
  }
  // From the position itself the first time, after the last entry read later.
  [[nodiscard]] plat::STATUS ReadOn(plat::HCOLLECTION collection, plat::COLLECTIONPOSITION* position, bool first,
                      uint32_t count, uint32_t mask) {
    return Read(collection, position, first ? plat::NAVIGATE_CURRENT : plat::NAVIGATE_NEXT, first ? 0 : 1,
                plat::NAVIGATE_NEXT, count, mask);
  }
  bool More() const { return (signal & plat::SIGNAL_MORE_TO_DO) != 0; }
  // Entries of `size` bytes that the buffer holds, at most those returned.
  uint32_t Entries(uint32_t size) const {
    const uint32_t held = length / size;
    return held < returned ? held : returned;
  }
};
