// The release of the generation options a session keeps between runs, for
// the session's destructor.
#include "render/generation_cache_release.h"

#include "RAZAviZiredod.h"
#include "session/session.h"

namespace {

void ReleaseKeptOptions(RAZAviZiredod* session) { session->CleanupXMLProperties(nullptr); }

constexpr GenerationCacheHook kGenerationCacheHook{&ReleaseKeptOptions};

}  // namespace

void RegisterGenerationCacheRelease() { RegisterGenerationCacheHook(&kGenerationCacheHook); }
