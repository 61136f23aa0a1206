/*
 * Converts between calendar dates, Julian day numbers and instants, packs zone bytes and asks the
 * C library for the local zone. Dates become days through years counted from March in eras of 400
 * years, and InstantOf builds on that to turn a TIMEDATE into hundredths of a second. A TIMEDATE's
 * time is already in GMT, so only a date without a time has its zone taken off. The one state kept
 * between calls is the TZ setting each thread last saw.
 */
#include "platform/time_calendar.h"

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

namespace plat::timecal {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Civil-date conversions over 400-year eras (valid for any year).
int64_t DayFromCivil(int year, int month, int day) {
  // January and February count to the year before, so the leap day ends the counted year. For
  // 1970-01-01 y is 1969, era 4, yoe 369 and doy 306, which add up to 719468 and so to
  // kUnixEpochDay.
  int64_t y = static_cast<int64_t>(year) - (month <= 2 ? 1 : 0);
  // Rounds down for negative years as well: y = -1 falls in era -1 with yoe 399, not in era 0.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 + kUnixEpochDay;
}

void CivilFromDay(int64_t day, int* year, int* month, int* day_of_month) {
  const int64_t z = day - kUnixEpochDay + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365, and the last term keeps the era's final day in
  // its year: doe 146096 gives 145999 / 365 = 399, not 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *day_of_month = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *month = m;
  *year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

int WeekdayOfDay(int64_t day) {
  // Day 2440588 leaves 4 and so answers 5, a Thursday.
  int64_t r = (day + 1) % 7;
  if (r < 0) r += 7;
  return static_cast<int>(r) + 1;
}

int64_t MinInstant() { return DayFromCivil(kMinYear, 1, 1) * kDayHundredths; }
int64_t MaxInstant() { return (DayFromCivil(kMaxYear, 12, 31) + 1) * kDayHundredths - 1; }

bool ZoneIsValid(int zone_minutes) {
  return zone_minutes >= -720 && zone_minutes <= 840 && zone_minutes % 15 == 0;
}

uint8_t EncodeZone(int zone_minutes, bool dst) {
  // The sign goes into bit 0x40 and the rest is a magnitude: 330 minutes east is 5 hours and 2
  // quarters, 0x65, or 0xE5 with daylight saving.
  const int magnitude = zone_minutes < 0 ? -zone_minutes : zone_minutes;
  const int hours = (magnitude / 60) & 0x0F;
  const int quarters = ((magnitude % 60) / 15) & 0x03;
  return static_cast<uint8_t>((dst ? 0x80 : 0) | (zone_minutes > 0 ? 0x40 : 0) | (quarters << 4) |
                              hours);
}

int DecodeZoneMinutes(uint8_t zone_byte) {
  const int magnitude = (zone_byte & 0x0F) * 60 + ((zone_byte >> 4) & 0x03) * 15;
  return (zone_byte & 0x40) ? magnitude : -magnitude;
}

bool DecodeZoneDst(uint8_t zone_byte) { return (zone_byte & 0x80) != 0; }

int EffectiveOffset(int zone_minutes, bool dst) { return zone_minutes + (dst ? 60 : 0); }

int RoundZone(int zone_minutes) {
  // 7 minutes round to 0 and 8 to 15; offsets west of GMT mirror this.
  int rounded = static_cast<int>(std::lround(zone_minutes / 15.0)) * 15;
  if (rounded < -720) rounded = -720;
  if (rounded > 840) rounded = 840;
  return rounded;
}

bool InstantOf(const TIMEDATE* td, int64_t* instant) {
  if (td == nullptr || TimeIsNull(td)) return false;
  const uint32_t time = td->Innards[0];
  const uint32_t date = td->Innards[1];
  if (date == DATE_ALLDAY) {
    if (time >= kDayHundredths) return false;
    *instant = kUnixEpochDay * kDayHundredths + time;
    return true;
  }
  const int64_t day = date & 0x00FFFFFFu;
  if (day < DayFromCivil(kMinYear, 1, 1) || day > DayFromCivil(kMaxYear, 12, 31)) return false;
  const uint8_t zone = static_cast<uint8_t>(date >> 24);
  // Local midnight in a zone east of GMT comes before GMT midnight, so the offset is subtracted:
  // at +01:00 the instant is 360000 earlier.
  if (time == TIME_ANYTIME) {
    *instant = day * kDayHundredths -
               EffectiveOffset(DecodeZoneMinutes(zone), DecodeZoneDst(zone)) * 6000LL;
    return true;
  }
  if (time >= kDayHundredths) return false;
  *instant = day * kDayHundredths + time;
  return true;
}

namespace {

// Picks up a TZ the process changed since this thread's last look. tzset
// takes the C library's process-wide zone lock and, with TZ unset, looks at
// the system's zone file each time, so it runs only when TZ is not what the
// thread saw last.
void FollowTzChange() {
  thread_local bool looked = false;
  thread_local bool had_tz = false;
  thread_local std::string seen;
  const char* tz = std::getenv("TZ");
  if (looked && had_tz == (tz != nullptr) && (tz == nullptr || seen == tz)) return;
  tzset();
  looked = true;
  // Keeps an unset TZ apart from one set to an empty text, which look the same in seen.
  had_tz = tz != nullptr;
  seen = tz ? tz : "";
}

}  // namespace

void LocalZoneAtUnix(int64_t unix_seconds, int* zone_minutes, bool* dst) {
  FollowTzChange();
  const time_t t = static_cast<time_t>(unix_seconds);
  struct tm tm_local {};
  if (localtime_r(&t, &tm_local) == nullptr) {
    *zone_minutes = 0;
    *dst = false;
    return;
  }
  *dst = tm_local.tm_isdst > 0;
  // tm_gmtoff includes daylight saving, so its hour is taken off again: 7200 seconds in summer
  // give a zone of 60.
  const long offset_minutes = tm_local.tm_gmtoff / 60;
  *zone_minutes = RoundZone(static_cast<int>(offset_minutes) - (*dst ? 60 : 0));
}

}  // namespace plat::timecal
