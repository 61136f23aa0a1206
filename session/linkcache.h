// The look-up of link matching, kept in the state block between calls: the
// keys read from a lookup view, the document each came from, and what the
// engine keeps per key while it matches.
#pragma once
#include <cstdint>
#include <memory>

class LinkKeyIndex;
class RAZAviZiredod;

inline constexpr int kKeyListCount = 10;
inline constexpr uint32_t kMaxLookupKeys = 16350;  // keys the first-letter and note-ID tables hold

struct LinkMatchingCache {
  RAZAviZiredod* session;
  uint32_t key_lists[kKeyListCount];  // memory handles of text lists (with type word); a 0 ends them
  uint32_t note_id_table;             // memory handle of one segment: the note ID of each key
  void* note_ids;                     // its locked data
  uint32_t* matched_flags;            // pool block: one flag per key, set when the key matched
  uint16_t min_key_length;            // length of the shortest key read
  uint16_t match_mode;                // 1 whole word, 2 starts a word, 3 ends a word, 4 anywhere
  uint32_t single_match;              // one match per key (and one pass)
  uint32_t replace_extra;             // widen starts/ends matches to the whole word
  uint8_t* first_letters;             // pool block of kMaxLookupKeys: each key's first letter, lowered (0: none)
  std::unique_ptr<LinkKeyIndex> key_index;  // the keys' trie, made by the first search over them

  explicit LinkMatchingCache(RAZAviZiredod* owner);
  ~LinkMatchingCache();
  LinkMatchingCache(const LinkMatchingCache&) = delete;
  LinkMatchingCache& operator=(const LinkMatchingCache&) = delete;

  // Frees the key lists and the note-ID table; the other blocks stay.
  void ReleaseKeys();
  // Frees the memory handles and gives the pool blocks back.
  void Release();
};
