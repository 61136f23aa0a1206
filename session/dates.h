// Dates (TIMEDATE) as ISO 8601 and RFC 822 text.
#pragma once
#include <cstdint>
#include "platform/types.h"

// Styles of FormatISODateTime (a date without a time of day always gives the
// date alone: styles 0, 2, 4, 7 with hyphens, 1, 3, 5, 6 without):
//   0 "2026-03-01T14:05:09.25+01:00"   1 "20260301T140509+0100"
//   2 "2026-03-01"                     3 "20260301"
//   4 "2026-03-01T13:05:09.25Z" (UTC)  5 "20260301T130509Z" (UTC)
//   6 "20260301T140509"                7 "2026-03-01T13:05:09Z" (UTC)
//   99 the RFC 822 form of FormatRFC822Date
inline constexpr uint16_t kISODateRFC822 = 99;

// Writes the text from the start of `text` (room for 40 bytes) and its length;
// 1 when a text was written, 0 for a missing argument, an unknown style or a
// date the time service cannot take apart.
int FormatISODateTime(const plat::TIMEDATE* td, char* text, uint16_t* length, uint16_t style);
// "Sun,  1 Mar 2026 14:05:09 +0100"; 0 and an empty text when the date cannot
// be taken apart.
int FormatRFC822Date(const plat::TIMEDATE* td, char* text);
