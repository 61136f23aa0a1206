// The cached look-up of link matching.
#include "session/linkcache.h"

#include "platform/memory.h"
#include "session/pool.h"

LinkMatchingCache::LinkMatchingCache(RAZAviZiredod* owner)
    : session(owner), result_pages{}, page_handle(0), page_data(nullptr), block1(nullptr),
      count(0), counters{}, words{}, block2(nullptr) {}

LinkMatchingCache::~LinkMatchingCache() { Release(); }

void LinkMatchingCache::Release() {
  for (uint32_t& page : result_pages) {
    if (!page) break;
    plat::MemFree(page);
    page = 0;
  }
  if (page_handle) {
    if (page_data) plat::MemUnlock(page_handle);
    plat::MemFree(page_handle);
    page_handle = 0;
    page_data = nullptr;
  }
  TARNO_FREE(session, block1);
  block1 = nullptr;
  TARNO_FREE(session, block2);
  block2 = nullptr;
}
