// The target-property actions and the attachment, graphic and repair
// actions of the per-record routine, each following its contract: `out` is
// left as it is (the record is re-emitted), pointed at a replacement, or
// given length 0 (the record is dropped).
#pragma once
#include <cstdint>

#include "platform/types.h"

struct rtaction_info;
struct ReemitRecord;

// GetTargetProperties: the properties of the element type (number 2) as
// key=value text in the session's return area.
[[nodiscard]] plat::STATUS PerformGetTargetProperties(const uint8_t* record, uint16_t signature, uint32_t length,
                                        rtaction_info* context);
// SetTargetProperties: the records of the element type (number 1) changed
// from the property text (text 1).
[[nodiscard]] plat::STATUS PerformSetTargetProperties(const uint8_t* record, uint16_t signature, uint32_t length,
                                        rtaction_info* context, ReemitRecord* out);

// RefreshAttachmentIcon and RenameAttachment.
[[nodiscard]] plat::STATUS PerformAttachmentIcons(const uint8_t* record, uint16_t signature, uint32_t length,
                                    rtaction_info* context, ReemitRecord* out);
// GetEncodedValue.
[[nodiscard]] plat::STATUS PerformEncodedValue(const uint8_t* record, uint16_t signature, uint32_t length,
                                 rtaction_info* context);
// ConvertBitmaps, FixupGraphics, VerifyGraphics and ResetGraphicDims.
[[nodiscard]] plat::STATUS PerformGraphicRepair(const uint8_t* record, uint16_t signature, uint32_t length,
                                  rtaction_info* context, ReemitRecord* out);
// Fixup: the table structure, list and nesting repairs.
[[nodiscard]] plat::STATUS PerformFixup(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* context,
                          ReemitRecord* out);
// Fixup's table structure repair (every kind but 11, 12 and 13).
[[nodiscard]] plat::STATUS PerformTableFixup(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* context,
                               ReemitRecord* out);
