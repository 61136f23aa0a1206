// The pool's index over its one list of blocks: where each size stands in
// the list, the free blocks of each size in list order, and the block of
// each data pointer. It lets the pool make the choices of a walk down the
// list (largest first, equal sizes newest first) without walking it.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory_resource>
#include <set>
#include <unordered_map>

#include "session/pool.h"

class PoolIndex {
 public:
  explicit PoolIndex(MemoryBlock** head) : head_(head) {}
  PoolIndex(const PoolIndex&) = delete;
  PoolIndex& operator=(const PoolIndex&) = delete;

  // Links a new block into the list before the first block that is not
  // larger (equal sizes newest first).
  void Insert(MemoryBlock* block);
  // Unlinks a block; `previous` is the block before it in the list (null
  // when it is the head).
  void Unlink(MemoryBlock* block, MemoryBlock* previous);

  // A block changed between free and in use (by its owner tag).
  void MarkFree(MemoryBlock* block);
  void MarkInUse(MemoryBlock* block);

  // The data pointer of a block was set or cleared (locking, unlocking).
  void MapData(MemoryBlock* block);
  void UnmapData(const MemoryBlock* block);
  MemoryBlock* BlockOf(const void* data) const;

  // The first free block of exactly `size` in list order; null when none.
  MemoryBlock* FirstFreeOfSize(uint32_t size) const;
  // The last free block, in list order, of the smallest size above `size`
  // (not above `ceiling`); null when none.
  MemoryBlock* LastFreeOfSmallestSizeAbove(uint32_t size, uint32_t ceiling) const;
  // The number of free blocks of sizes above `size` and not above `ceiling`.
  uint32_t FreeCountAbove(uint32_t size, uint32_t ceiling) const;

 private:
  struct Run {
    MemoryBlock* first;
    MemoryBlock* last;
  };
  // Newest first: the order equal sizes stand in in the list.
  struct ListOrder {
    bool operator()(const MemoryBlock* a, const MemoryBlock* b) const { return a->sequence > b->sequence; }
  };
  using FreeBlocks = std::pmr::set<MemoryBlock*, ListOrder>;

  MemoryBlock** head_;
  uint64_t next_sequence_ = 1;
  // The index's own nodes are recycled here, not taken from the heap each
  // time a block changes between free and in use.
  std::pmr::unsynchronized_pool_resource nodes_;
  std::pmr::map<uint32_t, Run, std::greater<uint32_t>> runs_{&nodes_};  // every size in the list, largest first
  std::pmr::map<uint32_t, FreeBlocks> free_{&nodes_};                   // sizes with free blocks, smallest first
  std::pmr::unordered_map<const void*, MemoryBlock*> by_data_{&nodes_};
};
