// The once-per-target work of actions other than the inserting ones, at the
// start and at the end of each target, whatever the chunk's append flag.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct rtaction_info;

[[nodiscard]] plat::STATUS PerformEdgeWorkBefore(const uint8_t* record, uint16_t signature, uint32_t length,
                                   rtaction_info* context);
[[nodiscard]] plat::STATUS PerformEdgeWorkAfter(const uint8_t* record, uint16_t signature, uint32_t length,
                                  rtaction_info* context);

// ChangeParagraph and HideFormula before a target's record.
[[nodiscard]] plat::STATUS ChangeParagraphBefore(const uint8_t* record, uint16_t signature, uint32_t length,
                                   rtaction_info* context);
[[nodiscard]] plat::STATUS HideFormulaBefore(const uint8_t* record, uint16_t signature, uint32_t length,
                               rtaction_info* context);
// SetTargetProperties: the records a graphic, section or layer target gets.
[[nodiscard]] plat::STATUS SetTargetPropertiesAfter(rtaction_info* context);
// SetTargetProperties: the records the graphic being walked lacks, written
// before its group ends or the next graphic begins; the marks start afresh.
[[nodiscard]] plat::STATUS FinishGraphicProperties(rtaction_info* context);
// SetTargetProperties: a layer's HTML attributes record of the given keys.
[[nodiscard]] plat::STATUS WriteLayerHtmlAttributes(rtaction_info* context);
// Applies a font specification to a caption record (0xFF76): its font ID
// and the colour that the switch at 11 makes apply.
void ApplyCaptionFont(rtaction_info* context, uint8_t* caption, const char* spec);
// Remove: the element that was taken out is closed off.
[[nodiscard]] plat::STATUS CloseRemovedElement(uint16_t signature, rtaction_info* context);
