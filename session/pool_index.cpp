// The pool's index: the list stays the one record of every block; the
// index only says where to look in it.
#include "session/pool_index.h"

#include <cassert>
#include <iterator>

// Keeps the pool's linked list in step with three lookups: the first and last block of each size,
// the free blocks by size, and the block by data pointer. Insert places a block through the size
// runs and then enters it in the other two; Unlink undoes all three. A block's size and sequence
// are the keys it is found by, so neither may change while it is linked.
void PoolIndex::Insert(MemoryBlock* block) {
  block->sequence = next_sequence_++;
  // The last block of the next larger size, after which this one goes.
  auto larger = runs_.upper_bound(block->size);  // first size below, in largest-first order
  auto same = runs_.find(block->size);
  MemoryBlock* previous = nullptr;
  // With runs 512 and 256, a new 256 goes after the last 512 and before the present first 256.
  auto at = same != runs_.end() ? same : larger;
  if (at != runs_.begin()) previous = std::prev(at)->second.last;
  MemoryBlock** link = previous ? &previous->next : head_;
  block->next = *link;
  *link = block;
  if (same != runs_.end()) {
    same->second.first = block;
  } else {
    runs_.emplace(block->size, Run{block, block});
  }
  if (!BlockInUse(block)) MarkFree(block);
  MapData(block);
}

void PoolIndex::Unlink(MemoryBlock* block, MemoryBlock* previous) {
  MemoryBlock** link = previous ? &previous->next : head_;
  assert(*link == block);
  *link = block->next;
  auto run = runs_.find(block->size);
  if (run != runs_.end()) {
    // A run of one block goes entirely; otherwise only the end that pointed at the block moves
    // inward.
    if (run->second.first == block && run->second.last == block) {
      runs_.erase(run);
    } else if (run->second.first == block) {
      run->second.first = block->next;
    } else if (run->second.last == block) {
      run->second.last = previous;
    }
  }
  MarkInUse(block);
  UnmapData(block);
  block->next = nullptr;
}

void PoolIndex::MarkFree(MemoryBlock* block) { free_[block->size].insert(block); }

void PoolIndex::MarkInUse(MemoryBlock* block) {
  auto found = free_.find(block->size);
  if (found == free_.end()) return;
  // Erasing a block that is not in the set does nothing, so a block already in use may come here.
  found->second.erase(block);
  if (found->second.empty()) free_.erase(found);
}

void PoolIndex::MapData(MemoryBlock* block) {
  if (block->data) by_data_[block->data] = block;
}

void PoolIndex::UnmapData(const MemoryBlock* block) {
  if (!block->data) return;
  auto found = by_data_.find(block->data);
  // Another block may have been mapped at the same address since; its entry must stay.
  if (found != by_data_.end() && found->second == block) by_data_.erase(found);
}

MemoryBlock* PoolIndex::BlockOf(const void* data) const {
  auto found = by_data_.find(data);
  return found != by_data_.end() ? found->second : nullptr;
}

MemoryBlock* PoolIndex::FirstFreeOfSize(uint32_t size) const {
  auto found = free_.find(size);
  return found != free_.end() ? *found->second.begin() : nullptr;
}

MemoryBlock* PoolIndex::LastFreeOfSmallestSizeAbove(uint32_t size, uint32_t ceiling) const {
  auto above = free_.upper_bound(size);
  if (above == free_.end() || above->first > ceiling) return nullptr;
  // The set runs newest first, so its last element is the oldest block.
  return *above->second.rbegin();
}

uint32_t PoolIndex::FreeCountAbove(uint32_t size, uint32_t ceiling) const {
  uint32_t count = 0;
  for (auto it = free_.upper_bound(size); it != free_.end() && it->first <= ceiling; ++it)
    count += uint32_t(it->second.size());
  return count;
}
