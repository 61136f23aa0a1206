// The renderer's generation options that a session keeps between runs
// (SessionGlobals::cached_render) belong to the renderer, which lies above
// the session: it registers how they are released at the library's start-up,
// and the session's destructor releases them through that. Only the
// renderer makes them, so without it registered there is nothing to release.
#pragma once

class RAZAviZiredod;

struct GenerationCacheHook {
  void (*release)(RAZAviZiredod* session);
};

// The hook stays registered for the life of the process (null takes it away).
void RegisterGenerationCacheHook(const GenerationCacheHook* hook);
// Releases the session's kept generation options, if it holds any.
void ReleaseGenerationCache(RAZAviZiredod* session);
