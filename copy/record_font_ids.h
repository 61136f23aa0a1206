// The font ID a record holds, at the place its signature defines.
#pragma once
#include <cstdint>

// The 32-bit font ID of the record (0 for a signature that holds none).
uint32_t FindRecordFontID(uint16_t signature, const uint8_t* record);
// Stores the font ID; records of other signatures stay as they are.
void SetRecordFontID(uint16_t signature, uint8_t* record, uint32_t font_id);
// Offset of the font ID in records of the signature, or -1.
int RecordFontIdOffset(uint16_t signature);
