// Graphic conversion: the records of a bitmap group of rich text become one
// GIF picture. A conversion is made by the first record added to it, run
// once with a write callback that receives the whole GIF in one call, and
// freed by its caller.
//
// Records are handed over in canonical form with their header: the bitmap
// header (149), bitmap segments (150, in order), the colour table (151) and
// the pattern table (152); the layout is told in bitmap.h. A record of
// signature 197 is not used: it is answered ERR_RECORD_NOT_CONVERTED (1173)
// and changes nothing. A conversion holds at most 64 MB of records
// (ERR_IMAGE_TOO_LARGE past that).
#pragma once
#include "platform/types.h"

namespace plat {

using GRAPHICHANDLE = uint32_t;  // 0 = none

// Receives the picture: the context, its bytes and their length; `reserved`
// is null. A nonzero answer is returned by GraphicConvertRun.
using GraphicWriteCallback = STATUS (*)(void* ctx, const void* data, uint32_t length, void* reserved);

// Adds a record; with *conversion 0 a new conversion is made first and its
// handle stored there (also when the record is then refused). Statuses:
// ERR_BAD_ARGUMENT for a signature outside the group or a record whose
// header does not match its signature and length, ERR_RECORD_NOT_CONVERTED
// for 197, ERR_IMAGE_FORMAT for a second header, colour or pattern table.
[[nodiscard]] STATUS GraphicConvertAddRecord(GRAPHICHANDLE* conversion, uint16_t signature, const void* record,
                               uint32_t length);
// Decodes the bitmap and hands its GIF to `write`: ERR_IMAGE_FORMAT for a
// damaged or unsupported bitmap (also without a header, segments or colour
// table), ERR_IMAGE_TOO_LARGE past 16,384 pixels a side or 2^25 pixels.
[[nodiscard]] STATUS GraphicConvertRun(GRAPHICHANDLE conversion, GraphicWriteCallback write, void* ctx);
[[nodiscard]] STATUS GraphicConvertFree(GRAPHICHANDLE conversion);

}  // namespace plat
