// The benchmark binary's allocation functions: each passes the call on to
// the C library's and, while a heap meter runs, counts the usable size of
// the blocks handed out and taken back.
#include "bench/heap_peak.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstdint>

extern "C" {
// The C library's own entry points. The functions below must call these, as calling malloc or free
// by name would come back to themselves.
void* __libc_malloc(size_t size) noexcept;
void* __libc_calloc(size_t count, size_t size) noexcept;
void* __libc_realloc(void* block, size_t size) noexcept;
void* __libc_memalign(size_t alignment, size_t size) noexcept;
void __libc_free(void* block) noexcept;
}

namespace {

std::atomic<bool> g_counting{false};
// Can fall below zero when blocks older than the meter are freed.
std::atomic<int64_t> g_held{0};
std::atomic<int64_t> g_peak{0};

// Uses the usable size and not the requested one, since free is told no size: the same block then
// adds and subtracts the same figure.
void Count(const void* block, bool taken) {
  if (!block || !g_counting.load(std::memory_order_relaxed)) return;
  const auto size = static_cast<int64_t>(malloc_usable_size(const_cast<void*>(block)));
  // fetch_add returns the value before the change, so the size is applied again: 100 held and 24
  // taken gives 124.
  const int64_t held = g_held.fetch_add(taken ? size : -size, std::memory_order_relaxed) + (taken ? size : -size);
  int64_t peak = g_peak.load(std::memory_order_relaxed);
  // A failed exchange reloads `peak`, so the loop ends once this thread has stored its value or
  // another has stored one at least as high.
  while (held > peak && !g_peak.compare_exchange_weak(peak, held, std::memory_order_relaxed)) {
  }
}

}  // namespace

extern "C" {

void* malloc(size_t size) noexcept {
  void* block = __libc_malloc(size);
  Count(block, true);
  return block;
}

void* calloc(size_t count, size_t size) noexcept {
  void* block = __libc_calloc(count, size);
  Count(block, true);
  return block;
}

void* realloc(void* block, size_t size) noexcept {
  if (!block) return malloc(size);
  if (size == 0) {  // the C library's realloc frees the block then
    free(block);
    return nullptr;
  }
  // Read before the call, because the old block may be gone after it.
  const int64_t before = static_cast<int64_t>(malloc_usable_size(block));
  void* moved = __libc_realloc(block, size);
  // The old block is still valid and still counted, so the totals stay as they are.
  if (!moved) return nullptr;
  if (g_counting.load(std::memory_order_relaxed)) {
    // Subtracting first keeps old and new from being counted together: with 1,000 held, growing
    // 400 to 600 goes through 600 to 1,200, never 1,600.
    g_held.fetch_sub(before, std::memory_order_relaxed);
    Count(moved, true);
  }
  return moved;
}

void free(void* block) noexcept {
  // Must come before the release, as the size is read from the live block.
  Count(block, false);
  __libc_free(block);
}

void* memalign(size_t alignment, size_t size) noexcept {
  void* block = __libc_memalign(alignment, size);
  Count(block, true);
  return block;
}

void* aligned_alloc(size_t alignment, size_t size) noexcept { return memalign(alignment, size); }

int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
  // A power of two shares no bit with the number below it: 16 & 15 is 0, but 24 & 23 is 16 and is
  // refused. Errors are returned, and `out` is left untouched.
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* block = memalign(alignment, size);
  if (!block) return ENOMEM;
  *out = block;
  return 0;
}

}  // extern "C"

namespace bench {

// The totals are global, so one meter may run at a time: a second would reset the first. They are
// cleared before counting is switched on.
heap_meter::heap_meter() {
  g_held.store(0, std::memory_order_relaxed);
  g_peak.store(0, std::memory_order_relaxed);
  g_counting.store(true, std::memory_order_release);
}

heap_meter::~heap_meter() { g_counting.store(false, std::memory_order_release); }

size_t heap_meter::PeakBytes() const {
  const int64_t peak = g_peak.load(std::memory_order_relaxed);
  return peak > 0 ? static_cast<size_t>(peak) : 0;
}

}  // namespace bench
