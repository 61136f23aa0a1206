// The collection's part in a thread map, reached through a hook: the map
// lists the nodes of the collection being exported, which lies above the
// chunk; the collection registers the walk of its nodes when it is made.
// Without it the map has no entries.
#pragma once
#include <vector>

#include "rtchunk/chunk_generation.h"

class KavelCollection;

struct ThreadMapHook {
  // The collection's nodes from the first, as entries.
  std::vector<thread_entry> (*thread_entries)(const KavelCollection* collection);
};

// The hook stays registered for the life of the process.
void RegisterThreadMapHook(const ThreadMapHook* hook);
