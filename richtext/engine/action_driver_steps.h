// The steps of the action driver around the walk.
#pragma once
#include "platform/types.h"

struct rtaction_info;
class LocateWalk;
class AppendResume;

// Prepare an append (code 37): the largest paragraph ID of the item into
// the session's paragraph-ID result (50 without one).
[[nodiscard]] plat::STATUS FindAppendParagraphId(rtaction_info* context);
// Sort: takes the chunk's row entries and sorts them; 1026 with fewer than
// two entries or none with a key.
[[nodiscard]] plat::STATUS TakeSortEntries(rtaction_info* context);
// Gives the sort entries the operation still holds back to the pool.
void ReleaseSortEntries(rtaction_info* context);

// A modifying action starts a fresh output list.
[[nodiscard]] plat::STATUS StartOutput(rtaction_info* context);
// Loads the item's records when needed and positions the walk at the first.
// A modifying action refuses a list that did not load whole.
[[nodiscard]] plat::STATUS LoadForWalk(rtaction_info* context);
// The walk over every record of the loaded list.
[[nodiscard]] plat::STATUS WalkRecords(rtaction_info* context, LocateWalk* locate = nullptr,
                                       AppendResume* appends = nullptr);
// The walk from the current record on, its state as it stands.
[[nodiscard]] plat::STATUS WalkOn(rtaction_info* context, LocateWalk* locate, AppendResume* appends);
// After the walk: the records left to copy, and the end of an open target.
void FinishWalk(rtaction_info* context, plat::STATUS* status);
// A modifying action's output replaces the loaded list and is committed, or
// is dropped when the action failed.
void WriteBack(rtaction_info* context, plat::STATUS* status);
// Digests, sort entries, the chunk's status and error words.
void FinishAction(rtaction_info* context, plat::STATUS* status);

// PassthruHTML (code 49): tidies text groups and 0xFFCC/0xFFCD markers of
// the loaded list before the walk.
void TidyPassthruRecords(rtaction_info* context);
