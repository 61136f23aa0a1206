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
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <new>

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

// Handles are made and released under the table's mutex; looking one up
// takes no lock, so that threads working on objects of their own do not
// queue on each other for every use of a handle. Slots live in chunks that
// never move once made, so a lookup reads a slot while another thread adds
// or releases others.
template <class T>
class HandleTable {
 public:
  explicit HandleTable(HandleKind kind) : kind_(kind) {}
  ~HandleTable() {
    for (std::atomic<Chunk*>& entry : chunks_) {
      Chunk* chunk = entry.load(std::memory_order_relaxed);
      if (chunk == nullptr) continue;
      for (Slot& slot : chunk->slots) delete slot.object.load(std::memory_order_relaxed);
      delete chunk;
    }
  }
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // Takes ownership; returns the new handle, or 0 when the table is full.
  uint32_t Add(std::unique_ptr<T> object) {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint32_t made = made_.load(std::memory_order_relaxed);
    uint32_t index;
    if (free_.size() > kHandleReuseDelay || (made >= kHandleMaxSlots && !free_.empty())) {
      index = free_.front();
      free_.pop_front();
    } else if (made < kHandleMaxSlots) {
      index = made;
      if (!MakeChunkFor(index)) return 0;
      made_.store(made + 1, std::memory_order_release);
    } else {
      return 0;
    }
    Slot& slot = SlotAt(index);
    slot.object.store(object.release(), std::memory_order_release);
    ++live_;
    return Compose(index, slot.generation.load(std::memory_order_relaxed));
  }

  // The object of a live handle, or nullptr.
  T* Get(uint32_t handle) const {
    const Slot* slot = Find(handle);
    return slot ? slot->object.load(std::memory_order_acquire) : nullptr;
  }

  // Releases a live handle and hands its object back (nullptr when stale).
  std::unique_ptr<T> Remove(uint32_t handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot* slot = const_cast<Slot*>(Find(handle));
    if (slot == nullptr) return nullptr;
    std::unique_ptr<T> object(slot->object.exchange(nullptr, std::memory_order_acq_rel));
    const uint16_t generation = slot->generation.load(std::memory_order_relaxed);
    slot->generation.store(static_cast<uint16_t>((generation + 1) & kGenerationMask), std::memory_order_release);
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
  static constexpr uint32_t kChunkSlots = 1024;
  static constexpr uint32_t kChunks = kHandleMaxSlots / kChunkSlots;

  struct Slot {
    std::atomic<T*> object{nullptr};
    std::atomic<uint16_t> generation{0};
  };
  struct Chunk {
    Slot slots[kChunkSlots];
  };

  // Makes the chunk of a new slot when it is the chunk's first; false when
  // there is no memory for it.
  bool MakeChunkFor(uint32_t index) {
    std::atomic<Chunk*>& entry = chunks_[index / kChunkSlots];
    if (entry.load(std::memory_order_relaxed) != nullptr) return true;
    Chunk* chunk = new (std::nothrow) Chunk;
    if (chunk == nullptr) return false;
    entry.store(chunk, std::memory_order_release);
    return true;
  }

  Slot& SlotAt(uint32_t index) const {
    return chunks_[index / kChunkSlots].load(std::memory_order_acquire)->slots[index % kChunkSlots];
  }

  uint32_t Compose(uint32_t index, uint16_t generation) const {
    return (static_cast<uint32_t>(kind_) << (kHandleIndexBits + kHandleGenerationBits)) |
           (static_cast<uint32_t>(generation) << kHandleIndexBits) | index;
  }

  const Slot* Find(uint32_t handle) const {
    if (handle == 0 || KindOfHandle(handle) != kind_) return nullptr;
    const uint32_t index = handle & kIndexMask;
    if (index >= made_.load(std::memory_order_acquire)) return nullptr;
    const Slot& slot = SlotAt(index);
    if (slot.object.load(std::memory_order_acquire) == nullptr ||
        Compose(index, slot.generation.load(std::memory_order_acquire)) != handle)
      return nullptr;
    return &slot;
  }

  HandleKind kind_;
  std::atomic<Chunk*> chunks_[kChunks] = {};
  std::atomic<uint32_t> made_{0};  // slots handed out at least once: those below it have their chunk
  std::deque<uint32_t> free_;
  size_t live_ = 0;
  mutable std::mutex mutex_;
};

}  // namespace plat::detail
