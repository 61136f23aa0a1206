/*
 * Converts time stamps between their packed two-word form, calendar fields and Unix seconds, and
 * moves and compares them. The common ground is a 64-bit instant in hundredths of a second: day
 * number times kDayHundredths plus the GMT time of day. A full date-time is packed in GMT with its
 * zone in the top byte of the second word, so the offset is added on the way to fields and taken
 * off on the way back. A date alone and a time alone carry marker words and leave through their
 * own branches before that arithmetic. Results are range-checked or clamped before ComposeInstant
 * packs them.
 */
#include "platform/timedate.h"

#include <ctime>

#include "platform/clock.h"
#include "platform/status.h"
#include "platform/time_calendar.h"

namespace plat {
namespace {

using namespace timecal;

// Rounds towards minus infinity, where C++ division rounds towards zero. Instants before an epoch
// or midnight need this: FloorDiv(-1, 100) is -1 and FloorMod(-1, 100) is 99, that is, one second
// back plus 99 hundredths.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

int64_t FloorMod(int64_t a, int64_t b) { return a - FloorDiv(a, b) * b; }

bool DateFieldsValid(const TimeFields& f) {
  return f.year >= kMinYear && f.year <= kMaxYear && f.month >= 1 && f.month <= 12 &&
         f.day >= 1 && f.day <= DaysInMonth(f.year, f.month);
}

bool TimeFieldsValid(const TimeFields& f) {
  return f.hour >= 0 && f.hour <= 23 && f.minute >= 0 && f.minute <= 59 && f.second >= 0 &&
         f.second <= 59 && f.hundredth >= 0 && f.hundredth <= 99;
}

// Runs from 0 to 8639999 (23:59:59.99) for valid fields; the LL constant makes the sum 64-bit from
// the start.
int64_t TimeOfDay(const TimeFields& f) {
  return ((f.hour * 60LL + f.minute) * 60 + f.second) * 100 + f.hundredth;
}

// Inverse of TimeOfDay. The hour is not reduced, so the value must lie within one day: 5730050
// gives 15:55:00.50.
void SetTimeOfDay(int64_t hundredths, TimeFields* f) {
  f->hundredth = static_cast<int>(hundredths % 100);
  f->second = static_cast<int>(hundredths / 100 % 60);
  f->minute = static_cast<int>(hundredths / 6000 % 60);
  f->hour = static_cast<int>(hundredths / 360000);
}

void SetDate(int64_t day, TimeFields* f) {
  CivilFromDay(day, &f->year, &f->month, &f->day);
  f->weekday = WeekdayOfDay(day);
}

// The day must fit in 24 bits, or it would run into the zone byte. It is the GMT day for a full
// date-time but the zone's own calendar day for a date alone.
void Compose(uint32_t time, int64_t day, uint8_t zone, TIMEDATE* td) {
  td->Innards[0] = time;
  td->Innards[1] = static_cast<uint32_t>(day) | (static_cast<uint32_t>(zone) << 24);
}

// A full date-time from a GMT instant (already range-checked) and a zone byte.
void ComposeInstant(int64_t instant, uint8_t zone, TIMEDATE* td) {
  Compose(static_cast<uint32_t>(FloorMod(instant, kDayHundredths)),
          FloorDiv(instant, kDayHundredths), zone, td);
}

bool InRange(int64_t instant) { return instant >= MinInstant() && instant <= MaxInstant(); }

// Moves a civil date by whole months, keeping the day inside the new month.
bool AddMonths(TimeFields* f, int64_t months) {
  // Months are counted from year 0 with January as 0, so year borrows come out of the floor
  // division: January 2026 less one month is 24311, giving 2025 and remainder 11, December.
  const int64_t total = f->year * 12LL + (f->month - 1) + months;
  const int64_t year = FloorDiv(total, 12);
  if (year < kMinYear || year > kMaxYear) return false;
  f->year = static_cast<int>(year);
  f->month = static_cast<int>(FloorMod(total, 12)) + 1;
  const int last = DaysInMonth(f->year, f->month);
  // January 31 plus one month becomes February 28 or 29. The fields are untouched when the year
  // check above fails.
  if (f->day > last) f->day = last;
  return true;
}

}  // namespace

void TimeConstant(bool minimum, TIMEDATE* td) {
  if (td == nullptr) return;
  ComposeInstant(minimum ? MinInstant() : MaxInstant(), 0, td);
}

void TimeNow(TIMEDATE* td) {
  if (td == nullptr) return;
  // When ClockNow returns true, the system clock and local zone are not consulted.
  if (detail::ClockNow(td)) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  int zone = 0;
  bool dst = false;
  LocalZoneAtUnix(now.tv_sec, &zone, &dst);
  // 10000000 nanoseconds make one hundredth, so the quotient stays within 0..99.
  TimeFromUnix(now.tv_sec, static_cast<int>(now.tv_nsec / 10000000), zone, dst, td);
}

bool TimeIsNull(const TIMEDATE* td) {
  if (td == nullptr) return true;
  return (td->Innards[0] == 0 && td->Innards[1] == 0) ||
         (td->Innards[0] == 0xFFFFFFFFu && td->Innards[1] == 0xFFFFFFFFu);
}

[[nodiscard]] STATUS TimeToFields(const TIMEDATE* td, TimeFields* fields) {
  int64_t instant = 0;
  if (fields == nullptr || !InstantOf(td, &instant)) return ERR_BAD_ARGUMENT;
  // Built in a local copy, so *fields stays as it was on failure.
  TimeFields f;
  const uint32_t time = td->Innards[0];
  const uint32_t date = td->Innards[1];
  if (date == DATE_ALLDAY) {
    SetTimeOfDay(time, &f);
    f.time_only = true;
    *fields = f;
    return NOERROR;
  }
  const uint8_t zone = static_cast<uint8_t>(date >> 24);
  f.zone_minutes = DecodeZoneMinutes(zone);
  f.dst = DecodeZoneDst(zone);
  if (time == TIME_ANYTIME) {
    // The stored day is already the zone's own, so no offset is applied; adding one could shift
    // the date.
    SetDate(date & 0x00FFFFFFu, &f);
    f.date_only = true;
    *fields = f;
    return NOERROR;
  }
  // Offset minutes become hundredths (6000 per minute). At 02:00 GMT with offset -300 the sum
  // falls 3 hours before midnight, and the floor functions give 21:00 on the previous day.
  const int64_t local = instant + EffectiveOffset(f.zone_minutes, f.dst) * 6000LL;
  SetDate(FloorDiv(local, kDayHundredths), &f);
  SetTimeOfDay(FloorMod(local, kDayHundredths), &f);
  *fields = f;
  return NOERROR;
}

[[nodiscard]] STATUS TimeFromFields(const TimeFields* fields, TIMEDATE* td) {
  if (fields == nullptr || td == nullptr) return ERR_BAD_ARGUMENT;
  const TimeFields& f = *fields;
  if (f.date_only && f.time_only) return ERR_BAD_ARGUMENT;
  // Date and zone fields are neither checked nor stored for a time alone.
  if (f.time_only) {
    if (!TimeFieldsValid(f)) return ERR_BAD_ARGUMENT;
    td->Innards[0] = static_cast<uint32_t>(TimeOfDay(f));
    td->Innards[1] = DATE_ALLDAY;
    return NOERROR;
  }
  if (!DateFieldsValid(f) || !ZoneIsValid(f.zone_minutes)) return ERR_BAD_ARGUMENT;
  const uint8_t zone = EncodeZone(f.zone_minutes, f.dst);
  const int64_t day = DayFromCivil(f.year, f.month, f.day);
  if (f.date_only) {
    Compose(TIME_ANYTIME, day, zone, td);
    return NOERROR;
  }
  if (!TimeFieldsValid(f)) return ERR_BAD_ARGUMENT;
  const int64_t instant =
      day * kDayHundredths + TimeOfDay(f) - EffectiveOffset(f.zone_minutes, f.dst) * 6000LL;
  // The check is on the GMT instant, not on the fields: 9999-12-31 23:30 at -01:00 has valid
  // fields but lies past the end.
  if (!InRange(instant)) return ERR_BAD_ARGUMENT;
  ComposeInstant(instant, zone, td);
  return NOERROR;
}

[[nodiscard]] STATUS TimeFromLocalFields(const TimeFields* local, TIMEDATE* td) {
  if (local == nullptr || td == nullptr) return ERR_BAD_ARGUMENT;
  TimeFields f = *local;
  if (!f.time_only) {
    // Checked before the day number is computed from the fields; TimeFromFields later checks the
    // zone as well.
    if (!DateFieldsValid(f) || (!f.date_only && !TimeFieldsValid(f))) return ERR_BAD_ARGUMENT;
    // The offset depends on the instant, which depends on the offset: a
    // second look settles it (also across a daylight-saving change).
    const int64_t local_seconds =
        (DayFromCivil(f.year, f.month, f.day) - kUnixEpochDay) * 86400LL +
        (f.date_only ? 12 * 3600 : TimeOfDay(f) / 100);
    // The first lookup treats local time as if it were UTC. For noon at offset -300 the guess then
    // becomes 17:00 UTC, and the second lookup uses that.
    LocalZoneAtUnix(local_seconds, &f.zone_minutes, &f.dst);
    const int64_t guess = local_seconds - EffectiveOffset(f.zone_minutes, f.dst) * 60LL;
    LocalZoneAtUnix(guess, &f.zone_minutes, &f.dst);
  }
  return TimeFromFields(&f, td);
}

[[nodiscard]] STATUS TimeToZone(const TIMEDATE* td, int zone_minutes, bool dst, TIMEDATE* out) {
  int64_t instant = 0;
  if (out == nullptr || !InstantOf(td, &instant) || !ZoneIsValid(zone_minutes)) {
    return ERR_BAD_ARGUMENT;
  }
  *out = *td;
  // A time alone carries no zone byte, so it is copied unchanged.
  if (td->Innards[1] == DATE_ALLDAY) return NOERROR;
  // A full date-time is held in GMT, so replacing the zone byte leaves its instant alone. The
  // words are passed by value, so out may be the same object as td.
  Compose(td->Innards[0], td->Innards[1] & 0x00FFFFFFu, EncodeZone(zone_minutes, dst), out);
  return NOERROR;
}

void TimeLocalZone(const TIMEDATE* td, int* zone_minutes, bool* dst) {
  int64_t instant = 0;
  int64_t unix_seconds = 0;
  if (td != nullptr && td->Innards[1] != DATE_ALLDAY && InstantOf(td, &instant)) {
    // Floor division keeps instants before 1970 in the right second.
    unix_seconds = FloorDiv(instant - kUnixEpochDay * kDayHundredths, 100);
  } else {
    unix_seconds = static_cast<int64_t>(time(nullptr));
  }
  int zone = 0;
  bool in_dst = false;
  LocalZoneAtUnix(unix_seconds, &zone, &in_dst);
  if (zone_minutes != nullptr) *zone_minutes = zone;
  if (dst != nullptr) *dst = in_dst;
}

double TimeDifference(const TIMEDATE* a, const TIMEDATE* b) {
  int64_t ia = 0, ib = 0;
  // A result of 0 can therefore mean equal instants or an unusable argument.
  if (!InstantOf(a, &ia) || !InstantOf(b, &ib)) return 0.0;
  return static_cast<double>(ia - ib) / 100.0;
}

[[nodiscard]] STATUS TimeAdjust(TIMEDATE* td, int seconds, int minutes, int hours, int days, int months,
                  int years) {
  TimeFields f;
  if (td == nullptr || TimeToFields(td, &f) != NOERROR) return ERR_BAD_ARGUMENT;
  // The 64-bit cast comes first, because large day counts times 86400 would overflow int.
  const int64_t shift = ((static_cast<int64_t>(days) * 24 + hours) * 60 + minutes) * 60 + seconds;
  if (f.time_only) {
    // Whole days drop out and the rest wraps round midnight: 23:30 plus one hour is 8460000 +
    // 360000, which leaves 180000, or 00:30. The floor form also brings negative sums back into
    // the day.
    td->Innards[0] =
        static_cast<uint32_t>(FloorMod(TimeOfDay(f) + (shift % 86400) * 100, kDayHundredths));
    return NOERROR;
  }
  if (!AddMonths(&f, static_cast<int64_t>(years) * 12 + months)) return ERR_BAD_ARGUMENT;
  // The original zone byte is kept, daylight-saving flag included, even if the move crosses a
  // clock change.
  const uint8_t zone = static_cast<uint8_t>(td->Innards[1] >> 24);
  const int64_t day = DayFromCivil(f.year, f.month, f.day);
  if (f.date_only) {
    const int64_t new_day = day + days;
    if (!InRange(new_day * kDayHundredths)) return ERR_BAD_ARGUMENT;
    Compose(TIME_ANYTIME, new_day, zone, td);
    return NOERROR;
  }
  // The fields are local, so the offset is taken off again. Days and time parts are added after
  // the month step has fixed the date.
  const int64_t instant = day * kDayHundredths + TimeOfDay(f) + shift * 100 -
                          EffectiveOffset(f.zone_minutes, f.dst) * 6000LL;
  if (!InRange(instant)) return ERR_BAD_ARGUMENT;
  ComposeInstant(instant, zone, td);
  return NOERROR;
}

int TimeCompare(const TIMEDATE* a, const TIMEDATE* b) {
  int64_t ia = 0, ib = 0;
  const bool va = InstantOf(a, &ia);
  const bool vb = InstantOf(b, &ib);
  if (va && vb) return ia < ib ? -1 : (ia > ib ? 1 : 0);
  if (va != vb) return va ? 1 : -1;  // values that name no instant sort first
  // Two values without an instant are ordered by their raw words, the second word weighing more,
  // so sorting stays consistent. A null pointer counts as 0 and equals a stamp with both words
  // zero.
  const uint64_t ra = a ? (static_cast<uint64_t>(a->Innards[1]) << 32 | a->Innards[0]) : 0;
  const uint64_t rb = b ? (static_cast<uint64_t>(b->Innards[1]) << 32 | b->Innards[0]) : 0;
  return ra < rb ? -1 : (ra > rb ? 1 : 0);
}

void TimeFromUnix(int64_t seconds, int hundredths, int zone_minutes, bool dst, TIMEDATE* td) {
  if (td == nullptr) return;
  const int64_t epoch = kUnixEpochDay * kDayHundredths;
  int64_t instant = MaxInstant();
  // Seconds beyond the representable range clamp to its ends.
  if (seconds < (MinInstant() - epoch) / 100 - 1) {
    instant = MinInstant();
  } else if (seconds <= (MaxInstant() - epoch) / 100 + 1) {
    instant = epoch + seconds * 100 + hundredths;
    if (instant < MinInstant()) instant = MinInstant();
    if (instant > MaxInstant()) instant = MaxInstant();
  }
  ComposeInstant(instant, EncodeZone(RoundZone(zone_minutes), dst), td);
}

int64_t TimeToUnix(const TIMEDATE* td, int* hundredths) {
  int64_t instant = 0;
  if (!InstantOf(td, &instant)) {
    if (hundredths != nullptr) *hundredths = 0;
    return 0;
  }
  const int64_t since_epoch = instant - kUnixEpochDay * kDayHundredths;
  // Hundredths count forward from the floored second: one hundredth before 1970 gives -1 seconds
  // and 99 hundredths.
  if (hundredths != nullptr) *hundredths = static_cast<int>(FloorMod(since_epoch, 100));
  return FloorDiv(since_epoch, 100);
}

}  // namespace plat
