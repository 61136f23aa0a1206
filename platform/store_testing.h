// Hooks for tests of the store (internal to the platform and its tests).
#pragma once
#include <cstdint>

#include "platform/types.h"

namespace plat::store {

// Called by NoteUpdate inside its transaction after each row it writes:
// step 0 after the note's own row, step k after its k-th item. A nonzero
// return fails the update with that status (the transaction is rolled back).
// nullptr removes the hook.
using UpdateStepHook = STATUS (*)(void* ctx, uint32_t step);
void SetUpdateStepHook(UpdateStepHook hook, void* ctx);

// Holds the writes made through `db` in one transaction until EndBulkWrite
// commits them (tests and benchmarks that fill large databases).
[[nodiscard]] STATUS BeginBulkWrite(DBHANDLE db);
[[nodiscard]] STATUS EndBulkWrite(DBHANDLE db);

}  // namespace plat::store
