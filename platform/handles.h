// Tables of objects named by 32-bit handles.
//
// A handle packs three fields:
//   bits 30..31  the kind of object (memory, database, note), never 0, so no
//                valid handle is 0 and a handle of one kind is refused by the
//                table of another;
//   bits 18..29  the generation of the slot, bumped each time the slot is
//                released, so a stale handle no longer matches its slot;
//   bits  0..17  the slot index.
// Released slots wait in a FIFO queue and are reused only once many others
// have been released after them, so a handle is not handed out again soon.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace plat::detail {

enum class HandleKind : uint32_t { Memory = 1, Database = 2, Note = 3 };

inline constexpr uint32_t kHandleIndexBits = 18;
inline constexpr uint32_t kHandleGenerationBits = 12;
inline constexpr uint32_t kHandleMaxSlots = 1u << kHandleIndexBits;
// Released slots that must pile up before the oldest one is reused.
inline constexpr size_t kHandleReuseDelay = 4096;

inline HandleKind KindOfHandle(uint32_t handle) {
  return static_cast<HandleKind>(handle >> (kHandleIndexBits + kHandleGenerationBits));
}

template <class T>
class HandleTable {
 public:
  explicit HandleTable(HandleKind kind) : kind_(kind) {}

  // Takes ownership; returns the new handle, or 0 when the table is full.
  uint32_t Add(std::unique_ptr<T> object) {
    std::lock_guard<std::mutex> lock(mutex_);
    uint32_t index;
    if (free_.size() > kHandleReuseDelay || (slots_.size() >= kHandleMaxSlots && !free_.empty())) {
      index = free_.front();
      free_.pop_front();
    } else if (slots_.size() < kHandleMaxSlots) {
      index = static_cast<uint32_t>(slots_.size());
      slots_.emplace_back();
    } else {
      return 0;
    }
    slots_[index].object = std::move(object);
    ++live_;
    return Compose(index, slots_[index].generation);
  }

  // The object of a live handle, or nullptr.
  T* Get(uint32_t handle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Slot* slot = Find(handle);
    return slot ? slot->object.get() : nullptr;
  }

  // Releases a live handle and hands its object back (nullptr when stale).
  std::unique_ptr<T> Remove(uint32_t handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot* slot = const_cast<Slot*>(Find(handle));
    if (slot == nullptr) return nullptr;
    std::unique_ptr<T> object = std::move(slot->object);
    slot->generation = static_cast<uint16_t>((slot->generation + 1) & kGenerationMask);
    free_.push_back(handle & kIndexMask);
    --live_;
    return object;
  }

  size_t Live() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return live_;
  }

 private:
  static constexpr uint32_t kIndexMask = kHandleMaxSlots - 1;
  static constexpr uint32_t kGenerationMask = (1u << kHandleGenerationBits) - 1;

  struct Slot {
    std::unique_ptr<T> object;
    uint16_t generation = 0;
  };

  uint32_t Compose(uint32_t index, uint16_t generation) const {
    return (static_cast<uint32_t>(kind_) << (kHandleIndexBits + kHandleGenerationBits)) |
           (static_cast<uint32_t>(generation) << kHandleIndexBits) | index;
  }

  const Slot* Find(uint32_t handle) const {
    if (handle == 0 || KindOfHandle(handle) != kind_) return nullptr;
    uint32_t index = handle & kIndexMask;
    if (index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[index];
    if (!slot.object || Compose(index, slot.generation) != handle) return nullptr;
    return &slot;
  }

  HandleKind kind_;
  std::vector<Slot> slots_;
  std::deque<uint32_t> free_;
  size_t live_ = 0;
  mutable std::mutex mutex_;
};

}  // namespace plat::detail
