// Time stamps (TIMEDATE) and calendar fields.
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
STATUS TimeToFields(const TIMEDATE* td, TimeFields* fields);
// Calendar fields (local time in the given zone) -> TIMEDATE.
STATUS TimeFromFields(const TimeFields* fields, TIMEDATE* td);
// Same instant, expressed in another zone.
STATUS TimeToZone(const TIMEDATE* td, int zone_minutes, bool dst, TIMEDATE* out);
// The process's local zone and whether daylight saving is in effect at td.
void TimeLocalZone(const TIMEDATE* td, int* zone_minutes, bool* dst);

// Seconds (and hundredths) between two instants: a - b.
double TimeDifference(const TIMEDATE* a, const TIMEDATE* b);
STATUS TimeAdjust(TIMEDATE* td, int seconds, int minutes, int hours, int days, int months,
                  int years);
int TimeCompare(const TIMEDATE* a, const TIMEDATE* b);  // by instant

// Unix time (seconds, UTC) <-> TIMEDATE (zone given).
void TimeFromUnix(int64_t seconds, int hundredths, int zone_minutes, bool dst, TIMEDATE* td);
int64_t TimeToUnix(const TIMEDATE* td, int* hundredths = nullptr);

// Text forms. TimeToText writes "YYYY-MM-DD hh:mm:ss" plus " +hh:mm" zone
// (or only the part present); TimeFromText reads that form, ISO 8601
// ("2026-12-12T16:46:12Z", "+01:00"), and "MM/DD/YYYY [hh:mm[:ss] [AM|PM]]".
STATUS TimeToText(const TIMEDATE* td, char* buf, size_t size, uint16_t* len_out = nullptr);
STATUS TimeFromText(const char* text, uint16_t len, TIMEDATE* td);

}  // namespace plat
