// The copy engine, reached through a hook: a picture copied in place from an
// image resource has its records copied by the copy engine, which lies above
// the builders; it is registered with every chunk made (the chunk lies above
// it). Without it nothing is copied and the call answers
// kStatusDependencyFailed.
#pragma once
#include <cstdint>

#include "platform/types.h"

class KavelRTChunk;
struct rtaction_info;

struct ForeignCopyHook {
  plat::STATUS (*copy_foreign_records)(KavelRTChunk* chunk, rtaction_info* context, int32_t base);
};

// The hook stays registered for the life of the process.
void RegisterForeignCopyHook(const ForeignCopyHook* hook);

// The copy engine's CopyForeignRecords through the hook.
[[nodiscard]] plat::STATUS CopyForeignRecordsThroughHook(KavelRTChunk* chunk, rtaction_info* context, int32_t base);
