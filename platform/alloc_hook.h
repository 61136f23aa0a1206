// A process-wide fail-after-N switch over the allocations that report their
// failure as a status: the session's memory pool, the platform's memory
// handles and item values. Always compiled in; inert until a test arms it.
#pragma once
#include <cstdint>

namespace plat {

enum class AllocFailMode : uint8_t {
  kFail,   // the allocation reports failure as it would when memory runs out
  kThrow,  // the allocation throws std::bad_alloc
};

// Lets `successes` more allocations through, then fails the next
// `failures` ones (every later one by default) in `mode` until
// DisarmAllocFailure; those after them go through. Counting restarts at 0.
void ArmAllocFailure(uint64_t successes, AllocFailMode mode, uint64_t failures = UINT64_MAX);
// Counts allocations without failing any (to learn an operation's count).
void CountAllocations();
void DisarmAllocFailure();
// Allocations seen since the last Arm/Count.
uint64_t AllocationsSeen();

// Called by each allocation site before it allocates: false when the
// allocation must fail (in kThrow mode it throws instead).
bool AllocationAllowed();

}  // namespace plat
