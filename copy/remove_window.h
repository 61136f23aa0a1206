// Services of the copy and attachment subsystem that the engine calls.
#pragma once
#include <cstdint>

#include "platform/types.h"

class KavelRTItem;
struct rtbody_info;

// Remove's removal of the objects its records took: the OLE objects and
// "$FILE" attachments that the records numbered first to last of the item's
// record list name (every record when first is 0). An object that a record
// outside those, or another rich text item of the note, still names stays;
// when what the others name cannot be read, everything stays.
[[nodiscard]] plat::STATUS RemoveObjectsOfRecords(KavelRTItem* item, const rtbody_info* records, uint32_t first,
                                                  uint32_t last);
