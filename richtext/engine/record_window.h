// Walks over the stored item that work on a window of its records.
#pragma once
#include <cstdint>

#include "platform/types.h"

class KavelRTChunk;
struct rtaction_info;

// Remove: deletes the attachments and OLE objects that the loaded records
// inside [window_first, window_last] refer to and nothing else refers to.
[[nodiscard]] plat::STATUS WalkItemRecordWindow(KavelRTChunk* chunk, rtaction_info* context);
// The cell at the loaded record `record_number`: number3/number4 its row and
// column, number1/number2 those of a merged cell covering it (0 when none
// does).
[[nodiscard]] plat::STATUS LocateSpannedCell(uint32_t record_number, rtaction_info* context);
