// Tables of platform objects named by 16-bit handles (collections, agents,
// run contexts, compound texts). A handle packs a 12-bit slot number (never
// 0) and a 4-bit generation that changes each time the slot is released;
// released slots are reused only after many others, so a stale handle is
// refused rather than taken for a new object.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace plat::detail {

template <class T>
class SmallHandleTable {
 public:
  static constexpr uint32_t kSlots = 4095;
  static constexpr size_t kReuseDelay = 512;

  // Takes ownership; 0 when the table is full.
  uint16_t Add(std::unique_ptr<T> object) {
    std::lock_guard<std::mutex> lock(mutex_);
    uint32_t index;
    if (free_.size() > kReuseDelay || (slots_.size() >= kSlots && !free_.empty())) {
      index = free_.front();
      free_.pop_front();
    } else if (slots_.size() < kSlots) {
      index = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
    } else {
      return 0;
    }
    slots_[index].object = std::move(object);
    return Compose(index, slots_[index].generation);
  }

  T* Get(uint16_t handle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Slot* slot = Find(handle);
    return slot ? slot->object.get() : nullptr;
  }

  std::unique_ptr<T> Remove(uint16_t handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot* slot = const_cast<Slot*>(Find(handle));
    if (slot == nullptr) return nullptr;
    std::unique_ptr<T> object = std::move(slot->object);
    slot->generation = static_cast<uint8_t>((slot->generation + 1) & 0xF);
    free_.push_back((handle & 0xFFF) - 1);
    return object;
  }

  // The handles whose objects satisfy `pred` (for releasing them together).
  template <class Pred>
  std::vector<uint16_t> Select(Pred pred) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<uint16_t> out;
    for (uint32_t i = 0; i < slots_.size(); ++i)
      if (slots_[i].object && pred(*slots_[i].object)) out.push_back(Compose(i, slots_[i].generation));
    return out;
  }

 private:
  struct Slot {
    std::unique_ptr<T> object;
    uint8_t generation = 0;
  };
  static uint16_t Compose(uint32_t index, uint8_t generation) {
    return static_cast<uint16_t>((generation << 12) | (index + 1));
  }
  const Slot* Find(uint16_t handle) const {
    const uint32_t number = handle & 0xFFF;
    if (number == 0 || number > slots_.size()) return nullptr;
    const Slot& slot = slots_[number - 1];
    if (!slot.object || Compose(number - 1, slot.generation) != handle) return nullptr;
    return &slot;
  }

  std::vector<Slot> slots_;
  std::deque<uint32_t> free_;
  mutable std::mutex mutex_;
};

}  // namespace plat::detail
