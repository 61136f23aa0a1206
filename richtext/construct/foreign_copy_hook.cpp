// The copy engine, through the hook that is registered with every chunk.
#include "richtext/construct/foreign_copy_hook.h"

#include <atomic>

#include "format/statuses.h"

namespace {

std::atomic<const ForeignCopyHook*> g_foreign_copy{nullptr};

}  // namespace

void RegisterForeignCopyHook(const ForeignCopyHook* hook) { g_foreign_copy.store(hook, std::memory_order_release); }

plat::STATUS CopyForeignRecordsThroughHook(KavelRTChunk* chunk, rtaction_info* context, int32_t base) {
  const ForeignCopyHook* hook = g_foreign_copy.load(std::memory_order_acquire);
  if (!hook) return kStatusDependencyFailed;
  return hook->copy_foreign_records(chunk, context, base);
}
