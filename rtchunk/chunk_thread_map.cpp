// The chunk's part in the thread map of a collection export: the
// collection's nodes, reached through the hook the collection registers.
#include "KavelRTChunk.h"
#include "rtchunk/chunk_generation.h"
#include "rtchunk/thread_map_hook.h"
#include "session/session.h"

namespace {

constinit HookSlot<ThreadMapHook> g_thread_map;

}  // namespace

void RegisterThreadMapHook(const ThreadMapHook* hook) { g_thread_map.Register(hook); }

std::vector<thread_entry> ThreadEntries(const KavelCollection* collection) {
  const ThreadMapHook* hook = g_thread_map.Get();
  if (!collection || !hook || !hook->thread_entries) return {};
  return hook->thread_entries(collection);
}

void WriteThreadMapEntries(render_info* c, KavelRTChunk* chunk, const std::vector<thread_entry>& entries,
                           const char* threadmap) {
  WriteThreadMapOfEntries(c, chunk ? chunk->Item : nullptr, entries, threadmap);
}
