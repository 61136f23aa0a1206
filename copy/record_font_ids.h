// The font ID a record holds, at the place its signature defines.
#pragma once
#include <cstdint>

struct SessionGlobals;

// The 32-bit font ID of the record (0 for a signature that holds none).
uint32_t FindRecordFontID(uint16_t signature, const uint8_t* record);
// Stores the font ID; records of other signatures stay as they are.
void SetRecordFontID(uint16_t signature, uint8_t* record, uint32_t font_id);
// Offset of the font ID in records of the signature, or -1.
int RecordFontIdOffset(uint16_t signature);

// The face a copied record takes for a source face under the session's
// face remap table: the target of the first entry of that source face that
// maps it (a target other than 255); faces below 5 and faces without such an
// entry keep their number.
uint8_t RemappedFace(const SessionGlobals* globals, uint8_t face);
