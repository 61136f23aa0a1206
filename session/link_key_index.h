// The keys of a link-matching look-up as one case-folded trie (letters
// compared as the session's case-insensitive compare does): the keys that
// stand at a position of a text are found by one walk from that position,
// whatever the number of keys.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class LinkKeyIndex {
 public:
  // A key as the lists hold it: its number (its place over all lists), its
  // text and its length as stored.
  struct Key {
    uint32_t number;
    uint32_t text_at;  // into the index's copy of the key texts
    uint16_t length;
  };
  static constexpr uint32_t kNoEnd = 0xFFFFFFFF;

  // Reads the key lists (memory handles; a 0 ends them): at most `max_keys`
  // numbered keys, of which those of at least 2 bytes, cut to `cut_length`,
  // go into the trie.
  void Build(const uint32_t* key_lists, int list_count, uint32_t max_keys, uint32_t cut_length);
  // Whether the index was built from these lists as they stand now.
  bool BuiltFrom(const uint32_t* key_lists, int list_count) const;

  // Walks the trie along text[at, end): found(end_id, depth) for each key
  // text ending there (`end_id` names the text, `depth` its length).
  template <typename Found>
  void Walk(const char* text, uint32_t at, uint32_t end, Found&& found) const {
    uint32_t node = 0;
    for (uint32_t p = at; p < end; ++p) {
      node = Child(node, Fold(text[p]));
      if (node == kNoNode) return;
      const uint32_t id = ends_[node];
      if (id != kNoEnd) found(id, p + 1 - at);
    }
  }
  // The keys of one key text, by rising number.
  const Key* KeysBegin(uint32_t end_id) const { return keys_.data() + key_ranges_[end_id]; }
  const Key* KeysEnd(uint32_t end_id) const { return keys_.data() + key_ranges_[end_id + 1]; }
  const char* KeyText(const Key& key) const { return texts_.data() + key.text_at; }

 private:
  static constexpr uint32_t kNoNode = 0xFFFFFFFF;
  static uint8_t Fold(char c);
  uint32_t Child(uint32_t node, uint8_t byte) const;
  uint32_t AddChild(uint32_t node, uint8_t byte);
  void Grow();

  std::vector<uint32_t> ends_{kNoEnd};  // per node: the key text ending there, or kNoEnd
  std::vector<uint64_t> edge_slots_;    // open addressing: (node << 8 | byte) + 1, 0 empty
  std::vector<uint32_t> edge_children_;
  size_t edge_count_ = 0;
  std::vector<Key> keys_;               // grouped by key text, by rising number within
  std::vector<uint32_t> key_ranges_;    // per key text: its first key; one more at the end
  std::string texts_;
  std::vector<uint32_t> lists_;         // the handles and entry counts built from
  std::vector<uint16_t> counts_;
};
