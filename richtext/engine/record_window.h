// Walks over the stored item that work on a window of its records.
#pragma once
#include <cstdint>

#include "platform/types.h"

class KavelRTChunk;
struct rtaction_info;
struct rtbody_info;

// Remove, before it runs: the chunk's status cleared and the stored item
// checked (the context's database and note handles set).
void PrepareRecordWindowRemoval(KavelRTChunk* chunk, rtaction_info* context);
// Remove, once its records are written back: deletes the attachments and
// OLE objects that the records of `removed_from` (the list the window
// numbers) inside [window_first, window_last] refer to and nothing else
// refers to. Done only after the edit holds, so that a failed removal
// never leaves records whose files are gone.
[[nodiscard]] plat::STATUS WalkItemRecordWindow(KavelRTChunk* chunk, rtaction_info* context,
                                                const rtbody_info* removed_from);
// The cell at the loaded record `record_number`: number3/number4 its row and
// column, number1/number2 those of a merged cell covering it (0 when none
// does).
[[nodiscard]] plat::STATUS LocateSpannedCell(uint32_t record_number, rtaction_info* context);
