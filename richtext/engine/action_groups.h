// Re-emitting a text group, unchanged or with new text.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct rtaction_info;

// Re-emits the text group that begins at group_start.
[[nodiscard]] plat::STATUS CopyBeginEndGroup(const uint8_t* record, rtaction_info* context);
// The same, with the group's text replaced by one new text record.
[[nodiscard]] plat::STATUS CopyBeginEndGroupWithText(const char* text, uint16_t length, const uint8_t* text_header,
                                       rtaction_info* context);
