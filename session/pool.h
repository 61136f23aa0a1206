// The session's tracked memory pool: every working block of the library is
// taken here and given back here, labelled with the taker's file and line.
#pragma once
#include <cstdint>

class RAZAviZiredod;
class PoolIndex;

inline constexpr uint32_t kSegmentSize = 65406;          // one segment, the largest class
inline constexpr uint32_t kPoolLargeCap = 4294967241u;   // largest block the pool makes

// Where a block's memory lives.
enum : uint16_t {
  kBlockMemHandle = 1,   // platform memory handle (old memory model)
  kBlockMemObject = 2,   // platform memory object
  kBlockHeap = 3,        // ordinary heap (blocks above one segment)
  kBlockConstant = 4,    // the constant empty text
};

struct MemoryBlock {
  uint32_t size;         // capacity (the size class, even); 0 after a failed allocation
  uint16_t line;         // source line of the taker; 0 while free
  uint16_t kind;         // kBlock*
  char owner[10];        // owner tag, terminated; empty while free
  int32_t one_segment;   // 1 when size <= kSegmentSize
  RAZAviZiredod* session;
  uint32_t handle;       // memory handle of kinds 1 and 2, 0 when none
  void* data;            // usable memory; null while a platform block is unlocked
  MemoryBlock* next;
  uint64_t sequence;     // order of making: equal sizes stand newest first in the list
};

inline bool BlockInUse(const MemoryBlock* block) { return block->owner[0] != '\0'; }

// Size class of a request that fits one segment (0 for a request of 0 or above
// one segment, 1 for the constant block).
uint32_t PoolSizeClass(uint32_t size);
// Rounded size of a request above one segment; 0 when it exceeds the cap.
uint32_t PoolLargeSize(uint32_t size);
// The owner tag of a block taken from this source file.
void PoolOwnerTag(const char* file, char tag[10]);

void* KavelAllocate(RAZAviZiredod* session, int line, const char* file, uint32_t size, int zero);
MemoryBlock* KavelAllocateBlock(RAZAviZiredod* session, int line, const char* file,
                                uint32_t size, int zero);
MemoryBlock* KavelAllocateLarge(RAZAviZiredod* session, int line, const char* file,
                                uint32_t size, int zero);
char* KavelAllocateString(RAZAviZiredod* session, int line, const char* file, const char* text,
                          uint32_t length);
char* KavelAllocateOptionValue(RAZAviZiredod* session, int line, const char* file,
                               const char* options, const char* key);
char* KavelAllocatePairValue(RAZAviZiredod* session, int line, const char* file,
                             const char* const* names, const uint16_t* lengths, uint16_t count,
                             const char* key);
void KavelDeallocate(RAZAviZiredod* session, int line, const char* file, void* pointer);
void KavelReleaseBlock(RAZAviZiredod* session, MemoryBlock* block);
void KavelFreeUpExcess(RAZAviZiredod* session, int free_all, uint32_t cutoff);
void KavelDeallocateAll(RAZAviZiredod* session);

// Shorthands that label the block with the calling file and line.
#define TARNO_ALLOC(session, size, zero) KavelAllocate((session), __LINE__, __FILE__, (size), (zero))
#define TARNO_FREE(session, pointer) KavelDeallocate((session), __LINE__, __FILE__, (pointer))
