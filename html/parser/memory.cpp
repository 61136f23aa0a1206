// The parser's heap blocks, with the bookkeeping of the running operation.
#include "html/parser/memory.h"

#include <cassert>
#include <cstdlib>

#include "html/parser/array_bytes.h"
#include "html/parser/runtime.h"

namespace {

// Every block starts with this header. A block is tracked while it sits in
// the ring around the running operation's sentinel, which is when its epoch
// is the running operation's: an operation that ends well drops the ring at
// once without touching its blocks (a parse makes millions), and their stale
// links are never read again.
struct alignas(16) BlockHeader {
  BlockHeader* previous;
  BlockHeader* next;
  uint64_t epoch;  // the operation that tracks the block; 0 for none
  uint64_t size;
};
static_assert(sizeof(BlockHeader) == 32);

thread_local BlockHeader g_tracked{&g_tracked, &g_tracked, 0, 0};
thread_local uint64_t g_epoch = 0;  // the running (or last) operation's
thread_local bool g_tracking = false;
thread_local size_t g_live_blocks = 0;
thread_local uint64_t g_live_bytes = 0;
thread_local uint64_t g_peak_bytes = 0;
thread_local int64_t g_failure_countdown = -1;

BlockHeader* HeaderOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }
void* BlockOf(BlockHeader* header) { return header + 1; }

bool Tracked(const BlockHeader* header) { return g_tracking && header->epoch == g_epoch; }

void Track(BlockHeader* header) {
  header->epoch = g_epoch;
  header->previous = g_tracked.previous;
  header->next = &g_tracked;
  g_tracked.previous->next = header;
  g_tracked.previous = header;
}

void Untrack(BlockHeader* header) {
  if (!Tracked(header)) return;
  header->previous->next = header->next;
  header->next->previous = header->previous;
  header->previous = header->next = nullptr;
  header->epoch = 0;
}

void CountBytes(BlockHeader* header, uint64_t size) {
  header->size = size;
  g_live_bytes += size;
  if (g_live_bytes > g_peak_bytes) g_peak_bytes = g_live_bytes;
}

void UncountBytes(const BlockHeader* header) { g_live_bytes -= header->size; }

// The test hook's verdict for one allocation.
bool InjectedFailure() {
  if (g_failure_countdown < 0) return false;
  if (g_failure_countdown-- > 0) return false;
  return true;
}

void* Allocate(uint32_t size, bool lasting) {
  auto* header = InjectedFailure() ? nullptr
                                   : static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
  if (!header) HtmlFatalError("Out of memory!");
  header->previous = header->next = nullptr;
  header->epoch = 0;
  CountBytes(header, size);
  if (g_tracking && !lasting) Track(header);
  ++g_live_blocks;
  return BlockOf(header);
}

}  // namespace

void* HtmlAlloc(uint32_t size) { return Allocate(size, false); }

void* HtmlAllocLasting(uint32_t size) { return Allocate(size, true); }

void* HtmlRealloc(void* block, uint32_t size) {
  if (!block) return HtmlAlloc(size);
  BlockHeader* header = HeaderOf(block);
  const bool tracked = Tracked(header);
  const uint64_t old_size = header->size;
  Untrack(header);
  auto* moved = InjectedFailure()
                    ? nullptr
                    : static_cast<BlockHeader*>(std::realloc(header, sizeof(BlockHeader) + size));
  if (!moved) {
    if (tracked) Track(header);  // the old block stays the operation's
    HtmlFatalError("Out of memory!");
  }
  moved->previous = moved->next = nullptr;
  moved->epoch = 0;
  g_live_bytes -= old_size;
  CountBytes(moved, size);
  if (tracked) Track(moved);
  return BlockOf(moved);
}

uint32_t HtmlArrayBytes(uint64_t count, uint64_t item_size) {
  if (item_size && count > UINT32_MAX / item_size) HtmlFatalError("Out of memory!");
  return uint32_t(count * item_size);
}

void HtmlFree(void* block) {
  if (!block) return;
  BlockHeader* header = HeaderOf(block);
  Untrack(header);
  assert(g_live_blocks > 0);
  --g_live_blocks;
  UncountBytes(header);
  std::free(header);
}

size_t HtmlLiveBlockCount() { return g_live_blocks; }

uint64_t HtmlLiveBytes() { return g_live_bytes; }

uint64_t HtmlPeakBytes() { return g_peak_bytes; }

void HtmlResetPeakBytes() { g_peak_bytes = g_live_bytes; }

void HtmlFailAllocationAfter(int64_t successes) { g_failure_countdown = successes; }

void BeginTrackingHtmlBlocks() {
  assert(!g_tracking);
  assert(g_tracked.next == &g_tracked);
  ++g_epoch;
  g_tracking = true;
}

void EndTrackingHtmlBlocks(bool free_blocks) {
  while (free_blocks && g_tracked.next != &g_tracked) {
    BlockHeader* header = g_tracked.next;
    Untrack(header);
    --g_live_blocks;
    UncountBytes(header);
    std::free(header);
  }
  // Kept blocks leave the ring all at once: with the operation over, their
  // epoch no longer counts as tracked.
  g_tracked.previous = g_tracked.next = &g_tracked;
  g_tracking = false;
}

bool TrackingHtmlBlocks() { return g_tracking; }
