// The frame that shows a keyword field as a control: a hotspot begin of the
// keyword-frame kind, and after the keyword list the frame's layout record,
// its control record and the hotspot's end.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct cdwriter_info;
struct cdrecord_info;
struct rtaction_info;

// BEGIN naming 0xFFAD and the hotspot begin record (kind 28, no border).
[[nodiscard]] plat::STATUS AppendKeywordFrameBegin(cdwriter_info* writer);
// The 62-byte layout record (0xFFEA) with its 32-bit flags at 6, sized by
// the field's control record (1,440 by 420 twips without one), the 36-byte
// control record (0xFFF7) of the style, the hotspot end (174) and the END
// that closes it.
[[nodiscard]] plat::STATUS AppendKeywordFrameEnd(rtaction_info* context, const cdrecord_info* control, uint32_t flags,
                                   uint16_t style);
