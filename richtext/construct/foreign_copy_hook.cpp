// The copy engine, through the hook that is registered with every chunk.
#include "richtext/construct/foreign_copy_hook.h"

#include "format/statuses.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

constinit HookSlot<ForeignCopyHook> g_foreign_copy;

}  // namespace

void RegisterForeignCopyHook(const ForeignCopyHook* hook) { g_foreign_copy.Register(hook); }

plat::STATUS CopyForeignRecordsThroughHook(KavelRTChunk* chunk, rtaction_info* context, int32_t base) {
  const ForeignCopyHook* hook = g_foreign_copy.Get();
  if (!hook) return kStatusDependencyFailed;
  return hook->copy_foreign_records(chunk, context, base);
}
