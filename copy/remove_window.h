// Services of the copy and attachment subsystem that the engine calls.
#pragma once
#include <cstdint>

#include "platform/types.h"

// The record-window callback of Remove (a composite-data enumeration
// callback; the context is the action context): raises walked_records and,
// inside [window_first, window_last], deletes the OLE object or the "$FILE"
// attachment that a record names.
[[nodiscard]] plat::STATUS RemoveWindowRecordCallback(void* context, const char* record, uint16_t signature,
                                        uint32_t length);
