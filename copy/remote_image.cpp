// A remote picture fetched into the session's named cache "RemoteImage".
#include "RAZAviZiredod.h"
#include "copy/copy_services.h"
#include "platform/companion.h"
#include "session/session.h"

namespace {

constexpr char kRemoteImageCache[] = "RemoteImage";

// Receives the session as its untyped context. An empty block succeeds without touching the cache;
// if fewer bytes are stored than arrived, it reports out of memory.
[[nodiscard]] plat::STATUS AppendBlock(void* context, const void* data, uint32_t length) {
  auto* session = static_cast<RAZAviZiredod*>(context);
  if (length == 0) return 0;
  const uint32_t stored = session->CopyToCachedStuff(length, kRemoteImageCache, static_cast<const char*>(data), 0);
  return stored == length ? 0 : kStatusOutOfMemory;
}

}  // namespace

// Rejects a null session here because AppendBlock dereferences it unchecked for each non-empty
// block.
[[nodiscard]] plat::STATUS FetchRemoteImage(RAZAviZiredod* session, const char* url) {
  if (!session || !url) return kStatusBadInput;
  return plat::GetDataFromURL(url, AppendBlock, session);
}
