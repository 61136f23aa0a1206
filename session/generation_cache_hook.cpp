// The release of a session's kept generation options, registered by the
// renderer at the library's start-up.
#include "session/generation_cache_hook.h"

#include <cassert>

#include "RAZAviZiredod.h"
#include "session/globals.h"
#include "session/hook_slot.h"

namespace {

constinit HookSlot<GenerationCacheHook> g_generation_cache;

}  // namespace

void RegisterGenerationCacheHook(const GenerationCacheHook* hook) { g_generation_cache.Register(hook); }

void ReleaseGenerationCache(RAZAviZiredod* session) {
  if (!session || !session->Globals || !session->Globals->cached_render) return;
  const GenerationCacheHook* hook = g_generation_cache.Get();
  // only the renderer keeps options, and it registers before any session exists
  assert(hook);
  if (hook) hook->release(session);
}
