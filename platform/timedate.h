// Time stamps (TIMEDATE) and calendar fields.
//
// Dates follow the Gregorian calendar extended backwards (proleptic) and run
// from 0001-01-01 00:00:00.00 GMT to 9999-12-31 23:59:59.99 GMT. Zones are
// whole quarter hours from -12:00 to +14:00; daylight saving adds one hour.
// A date alone keeps the calendar day of its zone (it names local midnight
// of that day when compared or measured); a time alone keeps the local time
// of day (it counts as that time on 1970-01-01).
#pragma once
#include "platform/types.h"

namespace plat {

struct TimeFields {
  int year = 0;       // e.g. 2026
  int month = 0;      // 1..12
  int day = 0;        // 1..31
  int weekday = 0;    // 1 = Sunday .. 7 = Saturday (output only)
  int hour = 0, minute = 0, second = 0, hundredth = 0;
  int zone_minutes = 0;  // offset of the zone east of GMT, in minutes (-720 .. +840)
  bool dst = false;      // daylight saving in effect (adds 60 minutes to the offset)
  bool date_only = false;  // no time part ("any time")
  bool time_only = false;  // no date part ("all day")
};

inline constexpr uint32_t TIME_ANYTIME = 0xFFFFFFFFu;  // Innards[0] of a date without time
inline constexpr uint32_t DATE_ALLDAY = 0xFFFFFFFFu;   // Innards[1] of a time without date

void TimeConstant(bool minimum, TIMEDATE* td);   // earliest / latest representable
void TimeNow(TIMEDATE* td);                      // now, in the process's local zone
bool TimeIsNull(const TIMEDATE* td);             // both words zero or all ones

// TIMEDATE -> calendar fields in the zone the TIMEDATE carries.
[[nodiscard]] STATUS TimeToFields(const TIMEDATE* td, TimeFields* fields);
// Calendar fields (local time in the given zone) -> TIMEDATE. Fields out of
// range, a zone that is not a quarter hour in range, or an instant outside
// the representable range give ERR_BAD_ARGUMENT.
[[nodiscard]] STATUS TimeFromFields(const TimeFields* fields, TIMEDATE* td);
// Calendar fields in the process's local zone (zone_minutes and dst of
// `local` are ignored: the zone in force at that local time is used).
[[nodiscard]] STATUS TimeFromLocalFields(const TimeFields* local, TIMEDATE* td);
// Same instant, expressed in another zone.
[[nodiscard]] STATUS TimeToZone(const TIMEDATE* td, int zone_minutes, bool dst, TIMEDATE* out);
// The process's local zone (from TZ) and whether daylight saving is in effect
// at td (at the present moment when td is null or holds no date). Offsets
// that are not whole quarter hours are rounded to the nearest one.
void TimeLocalZone(const TIMEDATE* td, int* zone_minutes, bool* dst);

// Seconds (and hundredths) between two instants: a - b (0 when either names
// no instant).
double TimeDifference(const TIMEDATE* a, const TIMEDATE* b);
// Moves a time stamp in its own zone: years and months first (a day past the
// end of the new month becomes its last day), then days and the time parts.
// A date alone moves by days, months and years only; a time alone by its
// time parts, around the clock. ERR_BAD_ARGUMENT when the result is out of
// range (td is then unchanged).
[[nodiscard]] STATUS TimeAdjust(TIMEDATE* td, int seconds, int minutes, int hours, int days, int months,
                  int years);
// By instant (-1, 0, 1); values that name no instant sort before all others.
int TimeCompare(const TIMEDATE* a, const TIMEDATE* b);

// Unix time (seconds, UTC) <-> TIMEDATE (zone given). Seconds out of range
// clamp to the earliest / latest time stamp.
void TimeFromUnix(int64_t seconds, int hundredths, int zone_minutes, bool dst, TIMEDATE* td);
int64_t TimeToUnix(const TIMEDATE* td, int* hundredths = nullptr);

// Text forms. TimeToText writes "YYYY-MM-DD hh:mm:ss" plus " +hh:mm" zone
// (or only the part present); ".cc" follows the seconds when the hundredths
// are not 0, and the zone written is the offset in force (daylight saving
// included). A buffer too small gets the cut text and ERR_TRUNCATED.
// TimeFromText reads that form, ISO 8601 ("2026-12-12T16:46:12Z", "+01:00",
// "+0100", basic "20261212T164612Z"), and "MM/DD/YYYY [hh:mm[:ss] [AM|PM]]";
// a date and time without a zone is local time of the process's zone.
// Anything else gives ERR_BAD_ARGUMENT.
[[nodiscard]] STATUS TimeToText(const TIMEDATE* td, char* buf, size_t size, uint16_t* len_out = nullptr);
[[nodiscard]] STATUS TimeFromText(const char* text, uint16_t len, TIMEDATE* td);

}  // namespace plat
