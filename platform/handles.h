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
// have been released after them (in the same shard of the table), so a
// handle is not handed out again soon.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <functional>
#include <mutex>
#include <new>
#include <thread>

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

// The slots are split into shards, each with a mutex and a queue of
// released slots of its own; a thread makes its handles in a shard picked
// by its ID (another when that one is full), so that threads making and
// releasing handles of their own rarely meet on a lock. Looking a handle up
// takes no lock: slots live in chunks that never move once made, so a
// lookup reads a slot while other threads add or release others.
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
    const uint32_t home = ShardOfThread();
    for (uint32_t k = 0; k < kShards; ++k) {
      const uint32_t number = (home + k) % kShards;
      Shard& shard = shards_[number];
      std::lock_guard<std::mutex> lock(shard.mutex);
      uint32_t index = 0;
      if (!TakeIndex(shard, number, &index)) continue;
      Slot& slot = SlotAt(index);
      slot.object.store(object.release(), std::memory_order_release);
      live_.fetch_add(1, std::memory_order_relaxed);
      return Compose(index, slot.generation.load(std::memory_order_relaxed));
    }
    return 0;
  }

  // The object of a live handle, or nullptr.
  T* Get(uint32_t handle) const {
    const Slot* slot = Find(handle);
    return slot ? slot->object.load(std::memory_order_acquire) : nullptr;
  }

  // Releases a live handle and hands its object back (nullptr when stale).
  std::unique_ptr<T> Remove(uint32_t handle) {
    if (handle == 0 || KindOfHandle(handle) != kind_) return nullptr;
    const uint32_t index = handle & kIndexMask;
    Shard& shard = shards_[index / kShardSlots];
    std::lock_guard<std::mutex> lock(shard.mutex);
    Slot* slot = const_cast<Slot*>(Find(handle));
    if (slot == nullptr) return nullptr;
    std::unique_ptr<T> object(slot->object.exchange(nullptr, std::memory_order_acq_rel));
    const uint16_t generation = slot->generation.load(std::memory_order_relaxed);
    slot->generation.store(static_cast<uint16_t>((generation + 1) & kGenerationMask), std::memory_order_release);
    shard.free.push_back(index);
    live_.fetch_sub(1, std::memory_order_relaxed);
    return object;
  }

  size_t Live() const { return live_.load(std::memory_order_relaxed); }

 private:
  static constexpr uint32_t kIndexMask = kHandleMaxSlots - 1;
  static constexpr uint32_t kGenerationMask = (1u << kHandleGenerationBits) - 1;
  static constexpr uint32_t kShards = 32;
  static constexpr uint32_t kShardSlots = kHandleMaxSlots / kShards;
  static constexpr uint32_t kChunkSlots = 1024;
  static constexpr uint32_t kChunks = kHandleMaxSlots / kChunkSlots;
  static_assert(kShardSlots % kChunkSlots == 0 && kShardSlots > kHandleReuseDelay);

  struct Slot {
    std::atomic<T*> object{nullptr};
    std::atomic<uint16_t> generation{0};
  };
  struct Chunk {
    Slot slots[kChunkSlots];
  };
  struct alignas(64) Shard {  // a cache line of its own
    std::mutex mutex;
    std::deque<uint32_t> free;  // released slots, oldest first
    uint32_t made = 0;          // slots of the shard handed out at least once
  };

  // The shard a thread makes its handles in: its ID mixed, as IDs of
  // threads differ mostly in their high bits.
  static uint32_t ShardOfThread() {
    const uint64_t id = std::hash<std::thread::id>{}(std::this_thread::get_id());
    return static_cast<uint32_t>((id * 0x9E3779B97F4A7C15ull) >> 32) % kShards;
  }

  // A slot of the shard for a new handle: a released one once enough
  // others were released after it (or the shard has no new ones left),
  // else a new one. False when the shard is full.
  bool TakeIndex(Shard& shard, uint32_t number, uint32_t* index) {
    if (shard.free.size() > kHandleReuseDelay || (shard.made >= kShardSlots && !shard.free.empty())) {
      *index = shard.free.front();
      shard.free.pop_front();
      return true;
    }
    if (shard.made >= kShardSlots) return false;
    *index = number * kShardSlots + shard.made;
    if (!MakeChunkFor(*index)) return false;
    ++shard.made;
    return true;
  }

  // Makes the chunk of a new slot when it is the chunk's first (under the
  // mutex of the shard that holds the chunk); false when there is no memory.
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
    const Chunk* chunk = chunks_[index / kChunkSlots].load(std::memory_order_acquire);
    if (chunk == nullptr) return nullptr;
    const Slot& slot = chunk->slots[index % kChunkSlots];
    if (slot.object.load(std::memory_order_acquire) == nullptr ||
        Compose(index, slot.generation.load(std::memory_order_acquire)) != handle)
      return nullptr;
    return &slot;
  }

  HandleKind kind_;
  std::atomic<Chunk*> chunks_[kChunks] = {};
  Shard shards_[kShards];
  std::atomic<size_t> live_{0};
};

}  // namespace plat::detail
