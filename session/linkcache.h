// The cached look-up of link matching, kept in the state block between calls.
#pragma once
#include <cstdint>

class RAZAviZiredod;

struct LinkMatchingCache {
  RAZAviZiredod* session;
  uint32_t result_pages[10];   // memory handles of result pages; a 0 ends the used ones
  uint32_t page_handle;        // memory handle of one segment
  void* page_data;             // its locked data
  void* block1;                // pool block
  uint16_t count;
  uint32_t counters[2];
  uint16_t words[26];
  void* block2;                // pool block

  explicit LinkMatchingCache(RAZAviZiredod* owner);
  ~LinkMatchingCache();
  LinkMatchingCache(const LinkMatchingCache&) = delete;
  LinkMatchingCache& operator=(const LinkMatchingCache&) = delete;

  // Frees the memory handles and gives the pool blocks back.
  void Release();
};
