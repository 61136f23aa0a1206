// Time stamps and random bits for the store. These stand in until the
// platform's time service is linked in: StoreTimeNow is to be swapped for
// plat::TimeNow and StoreTimeToText for plat::TimeToText.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/types.h"

namespace plat::store {

// Julian day number of 1970-01-01.
inline constexpr uint32_t kUnixEpochJulianDay = 2440588;

// Unix time (seconds, UTC) as a TIMEDATE in GMT.
TIMEDATE StoreTimeFromUnix(int64_t seconds, int hundredths);
// Now, in GMT.
TIMEDATE StoreTimeNow();
// "YYYY-MM-DD hh:mm:ss +hh:mm" in the zone the TIMEDATE carries; a date
// without time gives the date alone and a time without date the time alone;
// "no date/time" (both words zero or all ones) gives an empty text.
// Returns the length (the text is cut to size-1 and terminated).
size_t StoreTimeToText(const TIMEDATE& td, char* buf, size_t size);

// 64 random bits (a seeded generator; never all zero).
uint64_t RandomBits64();

}  // namespace plat::store
