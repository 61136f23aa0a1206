// Small records that the inserting actions build and hand to the record
// writer: named anchors, text-run group markers, the paragraph definition of
// a page break, hide-when formulas, alternative texts and captions.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct cdwriter_info;
struct rtaction_info;

// The anchor record (0xFFCB) of a name of `length` bytes.
[[nodiscard]] plat::STATUS WriteAnchorRecord(const char* name, uint16_t length, cdwriter_info* writer);
// An 8-byte text-run group marker (0xFFCC opens, 0xFFCD closes).
[[nodiscard]] plat::STATUS WriteTextGroupMarker(uint16_t signature, cdwriter_info* writer);
// The 70-byte paragraph definition of a page break, with the given ID.
[[nodiscard]] plat::STATUS WritePageBreakDefinition(uint16_t pab_id, cdwriter_info* writer);
// The hide-when formula record (0xFFBB) of a paragraph definition ID.
[[nodiscard]] plat::STATUS WriteHideFormulaRecord(uint16_t pab_id, const void* formula, uint16_t length,
                                    cdwriter_info* writer);
// The alternative-text record (0xFFCA); nothing for an empty text.
[[nodiscard]] plat::STATUS WriteAltTextRecord(const char* text, cdwriter_info* writer);
// The caption record (0xFF76) of the options' "Caption=", placed and styled
// by "CaptionPosition=" and "CaptionFont=": the caption a picture gets when
// it is made; nothing when the text is absent or empty.
[[nodiscard]] plat::STATUS WriteCaptionRecord(rtaction_info* context, const char* options);
// The 8-byte head of a text record in the item's default font.
void DefaultFontHeader(const rtaction_info* context, uint8_t header[8]);
