// Calendar arithmetic shared by the time services (not part of the API).
// Days are Julian day numbers of the proleptic Gregorian calendar; an
// instant is hundredths of a second since the start of Julian day 0 (GMT).
#pragma once
#include <cstdint>

#include "platform/timedate.h"

namespace plat::timecal {

inline constexpr int64_t kDayHundredths = 8640000;
inline constexpr int64_t kUnixEpochDay = 2440588;  // 1970-01-01
inline constexpr int kMinYear = 1;
inline constexpr int kMaxYear = 9999;

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
int64_t DayFromCivil(int year, int month, int day);
void CivilFromDay(int64_t day, int* year, int* month, int* day_of_month);
int WeekdayOfDay(int64_t day);  // 1 = Sunday .. 7 = Saturday

int64_t MinInstant();
int64_t MaxInstant();

// Zone byte (the high byte of Innards[1]) <-> minutes east of GMT.
bool ZoneIsValid(int zone_minutes);
uint8_t EncodeZone(int zone_minutes, bool dst);
int DecodeZoneMinutes(uint8_t zone_byte);
bool DecodeZoneDst(uint8_t zone_byte);
// Offset of local time from GMT in minutes, daylight saving included.
int EffectiveOffset(int zone_minutes, bool dst);
// Rounds an offset in minutes to the nearest quarter hour inside the zone range.
int RoundZone(int zone_minutes);

// The instant a TIMEDATE names (a date alone counts as local midnight of the
// day, a time alone as that time on 1970-01-01); false for a null or
// out-of-range value.
bool InstantOf(const TIMEDATE* td, int64_t* instant);

// Local zone of the process at a unix second.
void LocalZoneAtUnix(int64_t unix_seconds, int* zone_minutes, bool* dst);

}  // namespace plat::timecal
