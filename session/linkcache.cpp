// The cached look-up of link matching.
#include "session/linkcache.h"

#include "platform/memory.h"
#include "session/link_key_index.h"
#include "session/pool.h"

// Owns what link matching keeps between calls and frees it in two stages: ReleaseKeys drops the
// trie, the text lists and the note-ID table, and Release goes on to the two pool blocks.
LinkMatchingCache::LinkMatchingCache(RAZAviZiredod* owner)
    : session(owner), key_lists{}, note_id_table(0), note_ids(nullptr), matched_flags(nullptr),
      min_key_length(0), match_mode(0), single_match(0), replace_extra(0),
      first_letters(nullptr) {}

LinkMatchingCache::~LinkMatchingCache() { Release(); }

void LinkMatchingCache::ReleaseKeys() {
  key_index.reset();
  for (uint32_t& list : key_lists) {
    if (!list) break;
    plat::MemFree(list);
    list = 0;
  }
  // Unlocked before it is freed; zeroing both fields lets a later Release, such as the
  // destructor's, pass over them.
  if (note_id_table) {
    if (note_ids) plat::MemUnlock(note_id_table);
    plat::MemFree(note_id_table);
    note_id_table = 0;
    note_ids = nullptr;
  }
}

void LinkMatchingCache::Release() {
  ReleaseKeys();
  TARNO_FREE(session, matched_flags);
  matched_flags = nullptr;
  TARNO_FREE(session, first_letters);
  first_letters = nullptr;
}
