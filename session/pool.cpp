// The tracked memory pool. Every block the session ever made stays in one
// list, largest first, until it is destroyed; free blocks are reused by size
// class.
#include "session/pool.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "RAZAviZiredod.h"
#include "platform/alloc_hook.h"
#include "platform/environment.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "session/globals.h"
#include "session/messages.h"
#include "session/options.h"
#include "session/pool_index.h"
#include "format/statuses.h"

namespace {

constexpr const char* kAllocationError = "Tarno: Memory allocation error";

// Limits of the clean-up of free blocks.
constexpr uint32_t kExcessCount = 1500;
constexpr uint64_t kExcessCutoffBytes = 1962180;
constexpr uint64_t kExcessBytes = 3270300;

SessionGlobals* GlobalsOf(RAZAviZiredod* session) { return session ? session->Globals : nullptr; }

uint64_t RoundUp(uint64_t n, uint64_t multiple) { return (n + multiple - 1) / multiple * multiple; }

bool IsPlatformBlock(const MemoryBlock* block) {
  return block->kind == kBlockMemHandle || block->kind == kBlockMemObject;
}

void LogFailedAllocation(int line, const char* file) {
  LogText(kStatusOutOfMemory, "Tarno: Memory allocation error at %d in %s", line, file);
  ShowStatusMessage(kAllocationError);
}

// Gets the memory of a new block of size bytes, zero-filled when `zero` is
// set; false when there is none.
bool AcquireMemory(RAZAviZiredod* session, SessionGlobals* globals, MemoryBlock* block, int zero) {
  if (block->size <= kSegmentSize) {
    block->kind = globals->old_memory_model ? kBlockMemHandle : kBlockMemObject;
    plat::STATUS status = zero ? plat::MemAlloc(block->size, &block->handle)
                               : plat::MemAllocUncleared(block->size, &block->handle);
    if (status == plat::NOERROR) return true;
    LogText(status,
            block->kind == kBlockMemHandle ? "%s: Unable to allocate %lu bytes of memory."
                                           : "%s: Unable to allocate %lu bytes of memory",
            session->ProductName, static_cast<unsigned long>(block->size));
  } else {
    block->kind = kBlockHeap;
    block->data = zero ? std::calloc(block->size, 1) : std::malloc(block->size);
    if (block->data) return true;
    LogText(kStatusOutOfMemory, "%s: Unable to successfully allocate %lu bytes of memory",
            session->ProductName, static_cast<unsigned long>(block->size));
  }
  ShowStatusMessage(kAllocationError);
  block->size = 0;
  return false;
}

void DestroyBlock(MemoryBlock* block) {
  if (IsPlatformBlock(block)) {
    if (block->data) plat::MemUnlock(block->handle);
    if (block->handle) plat::MemFree(block->handle);
  } else if (block->kind == kBlockHeap || block->kind == kBlockConstant) {
    std::free(block->data);
  }
  delete block;
}

// The index of the session's list, made with the first block.
PoolIndex* IndexOf(SessionGlobals* globals) {
  if (!globals->pool_index) globals->pool_index = new PoolIndex(&globals->pool);
  return globals->pool_index;
}

// Makes a new block of size bytes (made even), zero-filled as `zero` asks, and
// lists it; null on failure.
MemoryBlock* MakeBlock(RAZAviZiredod* session, SessionGlobals* globals, uint64_t size, int line,
                       const char* file, int zero) {
  MemoryBlock* block = new (std::nothrow) MemoryBlock{};
  if (!block) {
    LogFailedAllocation(line, file);
    return nullptr;
  }
  block->size = static_cast<uint32_t>(size + (size & 1));
  block->one_segment = block->size <= kSegmentSize ? 1 : 0;
  block->session = session;
  bool acquired = false;
  try {
    acquired = AcquireMemory(session, globals, block, zero);
  } catch (...) {  // the block is not indexed yet: nothing else would free it
    DestroyBlock(block);
    throw;
  }
  if (!acquired) {
    LogFailedAllocation(line, file);
    DestroyBlock(block);
    return nullptr;
  }
  IndexOf(globals)->Insert(block);
  return block;
}

// Marks a block as taken by file and line; locks and zero-fills it as asked
// (a block made for this take came zero-filled, as MakeBlock was asked).
MemoryBlock* TakeBlock(RAZAviZiredod* session, SessionGlobals* globals, MemoryBlock* block, int line,
                       const char* file, int zero) {
  PoolIndex* index = IndexOf(globals);
  if (IsPlatformBlock(block) && block->handle && !block->data) {
    block->data = plat::MemLock(block->handle);
    if (!block->data) {
      LogFailedAllocation(line, file);
      return nullptr;
    }
    index->MapData(block);
  }
  block->line = static_cast<uint16_t>(line);
  block->session = session;
  PoolOwnerTag(file, block->owner);
  index->MarkInUse(block);
  if (zero) std::memset(block->data, 0, block->size);
  return block;
}

// The session's empty text for one-byte requests: its own byte, so that a
// caller writing into it changes no other session's.
MemoryBlock* ConstantBlock(SessionGlobals* globals) {
  if (!globals->constant_block) {
    MemoryBlock* block = new (std::nothrow) MemoryBlock{};
    if (!block) return nullptr;
    block->data = std::calloc(1, 1);
    if (!block->data) {
      delete block;
      return nullptr;
    }
    block->size = 1;
    block->kind = kBlockConstant;
    std::strcpy(block->owner, "*CONSTANT");
    block->one_segment = 1;
    globals->constant_block = block;
  }
  return globals->constant_block;
}

// Whether a free block may serve a request of class c as a candidate once
// `examined` free blocks were looked at.
bool Qualifies(uint64_t c, uint64_t size, uint32_t examined, bool large) {
  if (c * 2 >= size) return true;
  if (large) return false;
  return (examined > 200 && c * 4 >= size) || (examined > 1000 && c * 8 >= size);
}

// A free block for class c, as a walk down the list from its head chooses
// it: the first free block of exactly c, else the last qualifying block
// before the sizes drop below c. Free heap blocks neither serve nor count
// for one-segment requests. `examined` receives the number of free blocks
// such a walk looks at when it finds no exact fit (large requests, which
// never clean up, leave it 0).
//
// The walk meets the free blocks above c largest first, counting them; the
// size test and the count test only get easier as it goes, so when any of
// them qualifies the last one does: the oldest free block of the smallest
// size above c, once every free block above c was counted.
MemoryBlock* FindFreeBlock(SessionGlobals* globals, uint32_t c, bool large, uint32_t* examined) {
  const PoolIndex* index = IndexOf(globals);
  *examined = 0;
  if (MemoryBlock* exact = index->FirstFreeOfSize(c)) return exact;
  const uint32_t ceiling = large ? UINT32_MAX : kSegmentSize;
  MemoryBlock* last = index->LastFreeOfSmallestSizeAbove(c, ceiling);
  if (!large) *examined = index->FreeCountAbove(c, ceiling);
  if (!last || !(large || c > 512) || !Qualifies(c, last->size, *examined, large)) return nullptr;
  return last;
}

struct FreeTally {
  uint32_t count = 0;
  uint64_t bytes = 0;
  uint64_t cutoff_bytes = 0;

  void Add(const MemoryBlock* block, uint32_t cutoff) {
    ++count;
    bytes += block->size;
    if (cutoff && block->size >= cutoff) cutoff_bytes += block->size;
  }
  void Remove(const MemoryBlock* block, uint32_t cutoff) {
    --count;
    bytes -= block->size;
    if (cutoff && block->size >= cutoff) cutoff_bytes -= block->size;
  }
};

FreeTally CountFreeBlocks(const SessionGlobals* globals, uint32_t cutoff) {
  FreeTally tally;
  for (const MemoryBlock* block = globals->pool; block; block = block->next) {
    if (BlockInUse(block)) continue;
    tally.Add(block, cutoff);
    if (tally.cutoff_bytes > kExcessCutoffBytes || tally.count > kExcessCount ||
        tally.bytes > kExcessBytes) {
      break;
    }
  }
  return tally;
}

// Takes a block off the list and the index and destroys it; `previous` is
// the block before it.
void DropBlock(SessionGlobals* globals, MemoryBlock* block, MemoryBlock* previous) {
  IndexOf(globals)->Unlink(block, previous);
  DestroyBlock(block);
}

// Destroys free blocks from the head until the tally is within its limits.
void DestroyLeadingFreeBlocks(SessionGlobals* globals, uint32_t cutoff, FreeTally* tally) {
  MemoryBlock* previous = nullptr;
  for (MemoryBlock* block = globals->pool; block;) {
    MemoryBlock* next = block->next;
    if (BlockInUse(block)) {
      previous = block;
    } else {
      tally->Remove(block, cutoff);
      if (tally->cutoff_bytes < kExcessCutoffBytes ||
          (tally->count < kExcessCount && tally->bytes < kExcessBytes)) {
        return;
      }
      DropBlock(globals, block, previous);
    }
    block = next;
  }
}

void DestroyAllFreeBlocks(SessionGlobals* globals) {
  MemoryBlock* previous = nullptr;
  for (MemoryBlock* block = globals->pool; block;) {
    MemoryBlock* next = block->next;
    if (BlockInUse(block)) {
      previous = block;
    } else {
      DropBlock(globals, block, previous);
    }
    block = next;
  }
}

// Reports a pointer that no block owns, with the blocks it may belong to.
void ReportForeignPointer(RAZAviZiredod* session, int line, const char* file,
                          const void* pointer) {
  LogText(plat::NOERROR,
          "At line %d in file %s, attempted to deallocate a pointer not allocated through system.",
          line, file ? file : "");
  ShowStatusMessage("Attempted to deallocate a pointer not allocated through system.");
  const uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
  int related = 0;
  for (const MemoryBlock* block = session->Globals->pool; block; block = block->next) {
    const uintptr_t start = reinterpret_cast<uintptr_t>(block->data);
    if (!block->data || start >= address || start + block->size + 100 < address) continue;
    LogText(plat::NOERROR, "%d) Might be related to item of size %lu allocated at line %d in file %s", ++related,
            static_cast<unsigned long>(block->size), block->line, block->owner);
  }
}

// Reports a block given back while it is already free; nothing is released.
void ReportDoubleRelease(int line, const char* file) {
  LogText(plat::NOERROR,
          "At line %d in file %s, attempted to deallocate a pointer that was already released.",
          line, file ? file : "");
  ShowStatusMessage("Attempted to deallocate a pointer that was already released.");
}

}  // namespace

uint32_t PoolSizeClass(uint32_t size) {
  if (size == 0 || size > kSegmentSize) return 0;
  if (size == 1) return 1;
  if (size <= 32) return 32;
  if (size <= 256) return static_cast<uint32_t>(RoundUp(size, 128));
  if (size <= 4096) return static_cast<uint32_t>(RoundUp(size, 512));
  if (size <= 16384) return static_cast<uint32_t>(RoundUp(size, 2048));
  if (size <= 49152) return static_cast<uint32_t>(RoundUp(size, 16384));
  return kSegmentSize;
}

uint32_t PoolLargeSize(uint32_t size) {
  if (size > kPoolLargeCap) return 0;
  const bool near_cap = kPoolLargeCap - size < 16384;
  uint64_t rounded = RoundUp(size, near_cap ? 2048 : 16384);
  return rounded > kPoolLargeCap ? kPoolLargeCap : static_cast<uint32_t>(rounded);
}

void PoolOwnerTag(const char* file, char tag[10]) {
  size_t length = std::strlen(file);
  if (length > 9) {
    if (file[length - 4] == '.') {
      length -= 4;
    } else if (file[length - 2] == '.') {
      length -= 2;
    }
  }
  const char* start = length > 9 ? file + length - 9 : file;
  const size_t taken = length > 9 ? 9 : length;
  std::memcpy(tag, start, taken);
  tag[taken] = '\0';
  if (taken == 0) std::strcpy(tag, "?");  // an in-use block always carries a tag
}

MemoryBlock* KavelAllocateBlock(RAZAviZiredod* session, int line, const char* file,
                                uint32_t size, int zero) {
  SessionGlobals* globals = GlobalsOf(session);
  if (!globals || !file || size == 0) return nullptr;
  if (size == 1) return ConstantBlock(globals);
  const uint32_t c = PoolSizeClass(size);
  if (c == 0) return nullptr;
  if (!plat::AllocationAllowed()) {
    LogFailedAllocation(line, file);
    return nullptr;
  }
  uint32_t examined = 0;
  MemoryBlock* block = FindFreeBlock(globals, c, false, &examined);
  if (!block) {
    if (examined > 100 && c >= 128) KavelFreeUpExcess(session, 1, 0);
    block = MakeBlock(session, globals, c, line, file, zero);
    if (!block) return nullptr;
    zero = 0;
  }
  return TakeBlock(session, globals, block, line, file, zero);
}

MemoryBlock* KavelAllocateLarge(RAZAviZiredod* session, int line, const char* file,
                                uint32_t size, int zero) {
  if (size <= kSegmentSize) return KavelAllocateBlock(session, line, file, size, zero);
  SessionGlobals* globals = GlobalsOf(session);
  if (!globals || !file) return nullptr;
  const uint32_t c = PoolLargeSize(size);
  if (c == 0) {  // above the cap: a smaller block would not hold the request
    LogText(kStatusOutOfMemory, "%s: Unable to successfully allocate %lu bytes of memory",
            session->ProductName, static_cast<unsigned long>(size));
    ShowStatusMessage(kAllocationError);
    LogFailedAllocation(line, file);
    return nullptr;
  }
  if (!plat::AllocationAllowed()) {
    LogFailedAllocation(line, file);
    return nullptr;
  }
  uint32_t examined = 0;
  MemoryBlock* block = FindFreeBlock(globals, c, true, &examined);
  if (!block) {
    block = MakeBlock(session, globals, c, line, file, zero);
    if (!block) return nullptr;
    zero = 0;
  }
  return TakeBlock(session, globals, block, line, file, zero);
}

void* KavelAllocate(RAZAviZiredod* session, int line, const char* file, uint32_t size, int zero) {
  MemoryBlock* block = KavelAllocateLarge(session, line, file, size, zero);
  return block ? block->data : nullptr;
}

char* KavelAllocateString(RAZAviZiredod* session, int line, const char* file, const char* text,
                          uint32_t length) {
  if (!session || !text) return nullptr;
  const uint32_t wanted = length ? length : static_cast<uint32_t>(std::strlen(text));
  if (wanted == UINT32_MAX) return nullptr;
  MemoryBlock* block = KavelAllocateLarge(session, line, file, wanted + 1, 0);
  if (!block) return nullptr;
  char* copy = static_cast<char*>(block->data);
  if (wanted == 0) return copy;  // the constant empty text
  const size_t present = strnlen(text, wanted);
  std::memcpy(copy, text, present);
  std::memset(copy + present, 0, wanted - present + 1);
  return copy;
}

char* KavelAllocateOptionValue(RAZAviZiredod* session, int line, const char* file,
                               const char* options, const char* key) {
  char value[kOptionValueMax + 1];
  if (!session || !GetOptionValue(options, key, value)) return nullptr;
  if (!value[0]) return nullptr;
  return KavelAllocateString(session, line, file, value, 0);
}

char* KavelAllocatePairValue(RAZAviZiredod* session, int line, const char* file,
                             const char* const* names, const uint16_t* lengths, uint16_t count,
                             const char* key) {
  char value[kOptionValueMax + 1];
  if (!session || !GetPairValue(names, lengths, count, key, value)) return nullptr;
  if (!value[0]) return nullptr;
  return KavelAllocateString(session, line, file, value, 0);
}

void KavelDeallocate(RAZAviZiredod* session, int line, const char* file, void* pointer) {
  SessionGlobals* globals = GlobalsOf(session);
  if (!globals || !pointer || (globals->constant_block && pointer == globals->constant_block->data)) return;
  MemoryBlock* block = IndexOf(globals)->BlockOf(pointer);
  if (!block) {
    ReportForeignPointer(session, line, file, pointer);
  } else if (!BlockInUse(block)) {
    ReportDoubleRelease(line, file);
  } else {
    KavelReleaseBlock(session, block);
  }
}

void KavelReleaseBlock(RAZAviZiredod* session, MemoryBlock* block) {
  if (!session || !block || block->kind == kBlockConstant) return;
  block->line = 0;
  block->owner[0] = '\0';
  SessionGlobals* globals = session->Globals;
  if (!globals) return;
  PoolIndex* index = IndexOf(globals);
  if (!globals->keep_locked && IsPlatformBlock(block) && block->data) {
    index->UnmapData(block);
    plat::MemUnlock(block->handle);
    block->data = nullptr;
  }
  index->MarkFree(block);
}

void KavelFreeUpExcess(RAZAviZiredod* session, int free_all, uint32_t cutoff) {
  SessionGlobals* globals = GlobalsOf(session);
  if (!globals) return;
  if (!free_all) {
    FreeTally tally = CountFreeBlocks(globals, cutoff);
    if (cutoff && tally.cutoff_bytes > kExcessCutoffBytes) {
      DestroyLeadingFreeBlocks(globals, cutoff, &tally);
    }
    if (tally.count <= kExcessCount && tally.bytes <= kExcessCutoffBytes) return;
  }
  DestroyAllFreeBlocks(globals);
}

void KavelDeallocateAll(RAZAviZiredod* session) {
  SessionGlobals* globals = GlobalsOf(session);
  if (!globals) return;
  if (globals->constant_block) {
    DestroyBlock(globals->constant_block);
    globals->constant_block = nullptr;
  }
  while (MemoryBlock* block = globals->pool) {
    globals->pool = block->next;
    if (BlockInUse(block)) {
      LogText(plat::NOERROR, "KavelDeallocate all: Freeing item of size %lu allocated at line %d in file %s",
              static_cast<unsigned long>(block->size), block->line, block->owner);
    }
    DestroyBlock(block);
  }
  delete globals->pool_index;
  globals->pool_index = nullptr;
}
