// An index from a dictionary entry's name to the entry, kept beside the
// dictionary's hash chains so that a look-up costs the same however many
// names are declared: open addressing over a power-of-two table that is at
// most half full. The full hashes sit in an array of their own, so a probe
// reads a few neighbouring words and compares one name. The table comes
// from the parser's memory and goes back with the dictionary.
#pragma once
#include <cassert>
#include <cstdint>
#include <cstring>

#include "html/parser/memory.h"

// A 32-bit hash of the whole name, never 0 (0 marks a free slot).
inline uint32_t NameIndexHash(const char* name) {
  uint32_t h = 2166136261u;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
    h ^= *p;
    h *= 16777619u;
  }
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  return h ? h : 1u;
}

// `Entry` has a terminated `name`; names compare with case.
template <typename Entry>
class NameIndex {
 public:
  Entry* Find(const char* name) const {
    if (!count_) return nullptr;
    const uint32_t hash = NameIndexHash(name);
    const uint32_t mask = capacity_ - 1;
    for (uint32_t i = hash & mask; hashes_[i]; i = (i + 1) & mask) {
      if (hashes_[i] == hash && std::strcmp(entries_[i]->name, name) == 0) return entries_[i];
    }
    return nullptr;
  }

  // The entry's name must not be in the index yet.
  void Insert(Entry* entry) {
    assert(entry && entry->name && !Find(entry->name));
    if (2 * (count_ + 1) > capacity_) Grow();
    Place(entry, NameIndexHash(entry->name));
    ++count_;
  }

  void Clear() {
    HtmlFree(entries_);
    entries_ = nullptr;
    hashes_ = nullptr;
    capacity_ = count_ = 0;
  }

 private:
  static constexpr uint32_t kFirstCapacity = 256;

  void Place(Entry* entry, uint32_t hash) {
    const uint32_t mask = capacity_ - 1;
    uint32_t i = hash & mask;
    while (hashes_[i]) i = (i + 1) & mask;
    hashes_[i] = hash;
    entries_[i] = entry;
  }

  void Grow() {
    const uint32_t capacity = capacity_ ? 2 * capacity_ : kFirstCapacity;
    const uint32_t bytes = capacity * uint32_t(sizeof(Entry*) + sizeof(uint32_t));
    auto** entries = static_cast<Entry**>(HtmlAlloc(bytes));  // a failure leaves the index as it was
    std::memset(entries, 0, bytes);
    Entry** old_entries = entries_;
    const uint32_t* old_hashes = hashes_;
    const uint32_t old_capacity = capacity_;
    entries_ = entries;
    hashes_ = reinterpret_cast<uint32_t*>(entries + capacity);
    capacity_ = capacity;
    for (uint32_t i = 0; i < old_capacity; ++i) {
      if (old_hashes[i]) Place(old_entries[i], old_hashes[i]);
    }
    HtmlFree(old_entries);
  }

  Entry** entries_ = nullptr;   // the block: capacity entries, then capacity hashes
  uint32_t* hashes_ = nullptr;
  uint32_t capacity_ = 0;       // 0 or a power of two
  uint32_t count_ = 0;
};
