// Memory handles: movable blocks named by a 32-bit handle.
#pragma once
#include "platform/types.h"

namespace plat {

[[nodiscard]] STATUS MemAlloc(size_t size, DHANDLE* handle);            // zero-filled
[[nodiscard]] STATUS MemAllocUncleared(size_t size, DHANDLE* handle);   // content undefined until written
[[nodiscard]] STATUS MemRealloc(DHANDLE handle, size_t new_size);       // keeps content, zero-fills growth
void* MemLock(DHANDLE handle);                             // nullptr for a bad handle
STATUS MemUnlock(DHANDLE handle);
STATUS MemFree(DHANDLE handle);                            // ERR_INVALID_HANDLE when stale
size_t MemSize(DHANDLE handle);                            // 0 for a bad handle
size_t MemLiveCount();                                     // handles currently allocated

// Locks an item value block (see item.h); the pointer stays valid until the
// item is changed or the note closed. nullptr for a stale block.
void* LockBlock(BLOCKID value_block);
void UnlockBlock(BLOCKID value_block);

}  // namespace plat
