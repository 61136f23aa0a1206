// Face look-ups in the item's font table.
#include "KavelRTItem.h"

// not built yet: the item's font table; no face is known.
uint32_t KavelRTItem::FindFaceByID(uint8_t /*face_id*/, char* /*destination*/) { return 0; }
