// The fail-after-N switch: atomics, so the unarmed check is one relaxed load.
#include "platform/alloc_hook.h"

#include <atomic>
#include <new>

namespace plat {
namespace {

// Counts allocations and, once armed, lets a set number through, refuses a set number after them
// and then allows the rest. AllocationAllowed makes that choice from the state the other functions
// set.
enum : uint8_t { kOff, kCounting, kArmed };

std::atomic<uint8_t> g_state{kOff};
std::atomic<uint64_t> g_seen{0};
std::atomic<uint64_t> g_allowed{0};
std::atomic<uint64_t> g_failures{0};
std::atomic<AllocFailMode> g_mode{AllocFailMode::kFail};

}  // namespace

void ArmAllocFailure(uint64_t successes, AllocFailMode mode, uint64_t failures) {
  g_seen = 0;
  g_allowed = successes;
  g_failures = failures;
  g_mode = mode;
  g_state = kArmed;
}

void CountAllocations() {
  g_seen = 0;
  g_state = kCounting;
}

void DisarmAllocFailure() { g_state = kOff; }

uint64_t AllocationsSeen() { return g_seen.load(); }

bool AllocationAllowed() {
  const uint8_t state = g_state.load(std::memory_order_relaxed);
  if (state == kOff) return true;
  const uint64_t index = g_seen.fetch_add(1);
  const uint64_t allowed = g_allowed.load();
  // With 2 successes and 3 failures, indexes 0 and 1 pass, 2 to 4 fail and 5 passes again. Testing
  // index < allowed first keeps the subtraction from wrapping.
  if (state == kCounting || index < allowed || index - allowed >= g_failures.load()) return true;
  if (g_mode.load() == AllocFailMode::kThrow) throw std::bad_alloc();
  return false;
}

}  // namespace plat
