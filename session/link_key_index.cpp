// The trie of a link-matching look-up's keys.
#include "session/link_key_index.h"

#include <algorithm>

#include "platform/memory.h"
#include "platform/textlist.h"
#include "session/text_nocase.h"

namespace {

// Stores a trie's edges in one hash table with linear probing, so a node costs an entry in ends_
// rather than a child array. Build copies the key texts through TakeEntry, threads them through
// AddChild, then sorts the keys by end id so that keys_ and key_ranges_ answer a walk's hit with
// one contiguous range. Child serves both AddChild and the header's Walk, and BuiltFrom tells
// whether a finished index still fits the lists.
uint64_t EdgeKey(uint32_t node, uint8_t byte) { return (uint64_t(node) << 8 | byte) + 1; }

// The mask works as a modulus because Grow starts at 1024 slots and doubles, so the size stays a
// power of two; the shift drops the product's low bits, which mix least.
size_t SlotOf(uint64_t key, size_t mask) { return size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & mask; }

struct ReadState {
  std::vector<LinkKeyIndex::Key>* keys;
  std::string* texts;
  uint32_t first_number;
  uint32_t max_keys;
};

void TakeEntry(void* state, uint16_t index, const char* text, uint16_t len) {
  auto* read = static_cast<ReadState*>(state);
  const uint32_t number = read->first_number + index;
  // Numbers past the limit are dropped here, while Build still counts the whole list.
  if (number >= read->max_keys) return;
  read->keys->push_back({number, uint32_t(read->texts->size()), len});
  read->texts->append(text, len);
}

}  // namespace

uint8_t LinkKeyIndex::Fold(char c) { return uint8_t(AsciiLower(c)); }

uint32_t LinkKeyIndex::Child(uint32_t node, uint8_t byte) const {
  if (edge_slots_.empty()) return kNoNode;
  const uint64_t key = EdgeKey(node, byte);
  const size_t mask = edge_slots_.size() - 1;
  for (size_t slot = SlotOf(key, mask);; slot = (slot + 1) & mask) {
    if (edge_slots_[slot] == key) return edge_children_[slot];
    // A zero slot ends the probe; the + 1 in EdgeKey keeps node 0 with byte 0 from looking empty.
    if (!edge_slots_[slot]) return kNoNode;
  }
}

void LinkKeyIndex::Grow() {
  std::vector<uint64_t> slots = std::move(edge_slots_);
  std::vector<uint32_t> children = std::move(edge_children_);
  const size_t size = slots.empty() ? 1024 : slots.size() * 2;
  edge_slots_.assign(size, 0);
  edge_children_.assign(size, 0);
  for (size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i]) continue;
    size_t slot = SlotOf(slots[i], size - 1);
    while (edge_slots_[slot]) slot = (slot + 1) & (size - 1);
    edge_slots_[slot] = slots[i];
    edge_children_[slot] = children[i];
  }
}

uint32_t LinkKeyIndex::AddChild(uint32_t node, uint8_t byte) {
  const uint32_t found = Child(node, byte);
  if (found != kNoNode) return found;
  // At most half the slots fill, so probes end: edge 513 doubles 1024 slots. Growth must come
  // before the mask and slot are worked out.
  if ((edge_count_ + 1) * 2 > edge_slots_.size()) Grow();
  const uint64_t key = EdgeKey(node, byte);
  const size_t mask = edge_slots_.size() - 1;
  size_t slot = SlotOf(key, mask);
  while (edge_slots_[slot]) slot = (slot + 1) & mask;
  const uint32_t child = uint32_t(ends_.size());
  ends_.push_back(kNoEnd);
  edge_slots_[slot] = key;
  edge_children_[slot] = child;
  ++edge_count_;
  return child;
}

void LinkKeyIndex::Build(const uint32_t* key_lists, int list_count, uint32_t max_keys, uint32_t cut_length) {
  *this = LinkKeyIndex();
  std::vector<Key> read;
  uint32_t number = 0;
  for (int list = 0; list < list_count && key_lists[list]; ++list) {
    const void* data = plat::MemLock(key_lists[list]);
    const uint16_t count = data ? plat::ListEntryCount(data, true) : 0;
    if (data) {
      ReadState state{&read, &texts_, number, max_keys};
      plat::ListVisitEntries(data, plat::ListSize(data, true), true, TakeEntry, &state);
    }
    plat::MemUnlock(key_lists[list]);
    lists_.push_back(key_lists[list]);
    counts_.push_back(count);
    number += count;
  }
  // Each key text's end node; keys of one text gathered by rising number.
  std::vector<std::pair<uint32_t, size_t>> by_end;
  for (size_t i = 0; i < read.size(); ++i) {
    const uint32_t length = std::min<uint32_t>(read[i].length, cut_length);
    // The cut can merge keys: with a cut_length of 3, "abcd" and "ABCx" end on one node and share
    // an end id.
    if (length < 2) continue;
    uint32_t node = 0;
    for (uint32_t p = 0; p < length; ++p) node = AddChild(node, Fold(texts_[read[i].text_at + p]));
    // Until the sort is done, key_ranges_ serves merely to count end ids.
    if (ends_[node] == kNoEnd) ends_[node] = uint32_t(key_ranges_.size()), key_ranges_.push_back(0);
    by_end.push_back({ends_[node], i});
  }
  std::stable_sort(by_end.begin(), by_end.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<uint32_t> firsts(key_ranges_.size() + 1, uint32_t(by_end.size()));
  // Walking backwards leaves the lowest index per id: end ids 0, 0, 1 turn firsts from 3, 3, 3
  // into 0, 2, 3.
  for (size_t i = by_end.size(); i-- > 0;) firsts[by_end[i].first] = uint32_t(i);
  key_ranges_ = std::move(firsts);
  keys_.reserve(by_end.size());
  for (const auto& [end, at] : by_end) keys_.push_back(read[at]);
}

bool LinkKeyIndex::BuiltFrom(const uint32_t* key_lists, int list_count) const {
  size_t i = 0;
  for (int list = 0; list < list_count && key_lists[list]; ++list, ++i) {
    if (i >= lists_.size() || lists_[i] != key_lists[list]) return false;
    const void* data = plat::MemLock(key_lists[list]);
    const uint16_t count = data ? plat::ListEntryCount(data, true) : 0;
    plat::MemUnlock(key_lists[list]);
    if (count != counts_[i]) return false;
  }
  // Fails when the lists given are a shorter run of those built from.
  return i == lists_.size();
}
