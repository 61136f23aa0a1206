// Memory handles: blocks, zero-filled unless asked otherwise, that keep their
// content across a resize.
#include "platform/memory.h"

#include <cstdlib>
#include <cstring>

#include "platform/alloc_hook.h"
#include "platform/handles.h"
#include "platform/status.h"

namespace plat {
namespace {

// Larger requests fail with ERR_NO_MEMORY instead of reaching the allocator.
constexpr size_t kMaxBlockSize = size_t{1} << 30;

// The handle table owns each block, and dropping a block frees its bytes through this destructor.
struct MemBlock {
  char* data = nullptr;  // at least one byte, so a lock of an empty block is not null
  size_t size = 0;
  int locks = 0;
  ~MemBlock() { std::free(data); }
};

detail::HandleTable<MemBlock>& Blocks() {
  static detail::HandleTable<MemBlock> table(detail::HandleKind::Memory);
  return table;
}

// Clears *handle before the remaining checks, so a failed call leaves 0 there and not an old
// handle.
STATUS NewBlock(size_t size, bool cleared, DHANDLE* handle) {
  if (handle == nullptr) return ERR_BAD_ARGUMENT;
  *handle = 0;
  if (size > kMaxBlockSize || !AllocationAllowed()) return ERR_NO_MEMORY;
  auto block = std::make_unique<MemBlock>();
  const size_t bytes = size ? size : 1;
  block->data = static_cast<char*>(cleared ? std::calloc(bytes, 1) : std::malloc(bytes));
  if (block->data == nullptr) return ERR_NO_MEMORY;
  // The size asked for is kept, not the size allocated: a request of 0 takes one byte, yet MemSize
  // answers 0.
  block->size = size;
  DHANDLE h = Blocks().Add(std::move(block));
  if (h == 0) return ERR_NO_MEMORY;
  *handle = h;
  return NOERROR;
}

}  // namespace

[[nodiscard]] STATUS MemAlloc(size_t size, DHANDLE* handle) { return NewBlock(size, true, handle); }

[[nodiscard]] STATUS MemAllocUncleared(size_t size, DHANDLE* handle) { return NewBlock(size, false, handle); }

[[nodiscard]] STATUS MemRealloc(DHANDLE handle, size_t new_size) {
  MemBlock* block = Blocks().Get(handle);
  if (block == nullptr) return ERR_INVALID_HANDLE;
  if (new_size > kMaxBlockSize || !AllocationAllowed()) return ERR_NO_MEMORY;
  char* data = static_cast<char*>(std::realloc(block->data, new_size ? new_size : 1));
  // After a failed realloc the old bytes are still allocated, so data and size change only below
  // this test and the handle keeps its content.
  if (data == nullptr) return ERR_NO_MEMORY;
  // Growing from 10 to 16 bytes clears bytes 10 to 15, also for a block made by MemAllocUncleared.
  if (new_size > block->size) std::memset(data + block->size, 0, new_size - block->size);
  block->data = data;
  block->size = new_size;
  return NOERROR;
}

// The pointer leads straight into the block, so it must be fetched again after a MemRealloc, which
// may move the bytes.
void* MemLock(DHANDLE handle) {
  MemBlock* block = Blocks().Get(handle);
  if (block == nullptr) return nullptr;
  ++block->locks;
  return block->data;
}

STATUS MemUnlock(DHANDLE handle) {
  MemBlock* block = Blocks().Get(handle);
  if (block == nullptr) return ERR_INVALID_HANDLE;
  // An unlock without a lock still returns NOERROR, and the count stays at 0.
  if (block->locks > 0) --block->locks;
  return NOERROR;
}

STATUS MemFree(DHANDLE handle) {
  return Blocks().Remove(handle) ? NOERROR : ERR_INVALID_HANDLE;
}

size_t MemSize(DHANDLE handle) {
  MemBlock* block = Blocks().Get(handle);
  return block ? block->size : 0;
}

size_t MemLiveCount() { return Blocks().Live(); }

}  // namespace plat
