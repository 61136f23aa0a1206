#include "platform/timedate.h"

#include <gtest/gtest.h>

#include <ctime>
#include <random>

#include "platform/status.h"
#include "scoped_env.h"

using namespace plat;

namespace {

TimeFields Fields(int y, int mo, int d, int h, int mi, int s, int cs, int zone, bool dst = false) {
  TimeFields f;
  f.year = y;
  f.month = mo;
  f.day = d;
  f.hour = h;
  f.minute = mi;
  f.second = s;
  f.hundredth = cs;
  f.zone_minutes = zone;
  f.dst = dst;
  return f;
}

TIMEDATE FromFields(const TimeFields& f) {
  TIMEDATE td{};
  EXPECT_EQ(TimeFromFields(&f, &td), NOERROR);
  return td;
}

constexpr uint32_t kDay2000 = 2451545;  // Julian day of 2000-01-01
constexpr int kZones[] = {0, 60, -60, 330, 345, -210, 720, 780, 840, -720, -300, 570, -570, 525};

}  // namespace

TEST(TimeDate, StoresJulianDayAndHundredthsSinceMidnightGmt) {
  TIMEDATE td = FromFields(Fields(2000, 1, 1, 0, 0, 0, 0, 0));
  EXPECT_EQ(td.Innards[1], kDay2000);
  EXPECT_EQ(td.Innards[0], 0u);
  td = FromFields(Fields(2000, 1, 1, 13, 2, 3, 4, 0));
  EXPECT_EQ(td.Innards[0], ((13u * 60 + 2) * 60 + 3) * 100 + 4);
  TimeFromUnix(0, 0, 0, false, &td);
  EXPECT_EQ(td.Innards[1], 2440588u);
  EXPECT_EQ(td.Innards[0], 0u);
}

TEST(TimeDate, ZoneBitsForEastWestHalfAndQuarterHourZones) {
  struct Case {
    int zone;
    bool dst;
    uint8_t byte;
    int gmt_hour, gmt_minute;  // of local 12:00 on 2026-07-01
  } cases[] = {
      {0, false, 0x00, 12, 0},    {60, false, 0x41, 11, 0},  {60, true, 0xC1, 10, 0},
      {330, false, 0x65, 6, 30},  {345, false, 0x75, 6, 15}, {-210, false, 0x23, 15, 30},
      {-300, true, 0x85, 16, 0},  {720, false, 0x4C, 0, 0},  {780, false, 0x4D, 23, 0},
      {840, false, 0x4E, 22, 0},  {-720, false, 0x0C, 0, 0}, {-570, false, 0x29, 21, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zone);
    TIMEDATE td = FromFields(Fields(2026, 7, 1, 12, 0, 0, 0, c.zone, c.dst));
    EXPECT_EQ(td.Innards[1] >> 24, c.byte);
    EXPECT_EQ(td.Innards[0], static_cast<uint32_t>((c.gmt_hour * 60 + c.gmt_minute) * 6000));
    const uint32_t day = td.Innards[1] & 0xFFFFFF;
    // +13 and +14 at noon fall on the previous GMT day; -12 on the next one.
    const uint32_t noon_day = FromFields(Fields(2026, 7, 1, 12, 0, 0, 0, 0)).Innards[1];
    const int effective = c.zone + (c.dst ? 60 : 0);
    const int expected_shift = effective > 720 ? -1 : (effective <= -720 ? 1 : 0);
    EXPECT_EQ(static_cast<int>(day) - static_cast<int>(noon_day), expected_shift);
    TimeFields back;
    ASSERT_EQ(TimeToFields(&td, &back), NOERROR);
    EXPECT_EQ(back.zone_minutes, c.zone);
    EXPECT_EQ(back.dst, c.dst);
    EXPECT_EQ(back.year, 2026);
    EXPECT_EQ(back.month, 7);
    EXPECT_EQ(back.day, 1);
    EXPECT_EQ(back.hour, 12);
    EXPECT_EQ(back.weekday, 4);  // a Wednesday
  }
}

TEST(TimeDate, FieldsRoundTripAgainstGmtimeForRandomInstants) {
  std::mt19937_64 rng(20260101);
  std::uniform_int_distribution<int64_t> seconds(-62135596800LL + 86400, 253402300799LL - 86400);
  for (int i = 0; i < 20000; ++i) {
    const int64_t unix_seconds = seconds(rng);
    const int cs = static_cast<int>(rng() % 100);
    const int zone = kZones[rng() % std::size(kZones)];
    const bool dst = rng() % 4 == 0;
    TIMEDATE td{};
    TimeFromUnix(unix_seconds, cs, zone, dst, &td);
    TimeFields f;
    ASSERT_EQ(TimeToFields(&td, &f), NOERROR);
    // Independent oracle: the C library's GMT breakdown of the local instant.
    const time_t local = static_cast<time_t>(unix_seconds + (zone + (dst ? 60 : 0)) * 60);
    struct tm tm {};
    ASSERT_NE(gmtime_r(&local, &tm), nullptr);
    ASSERT_EQ(f.year, tm.tm_year + 1900) << unix_seconds;
    ASSERT_EQ(f.month, tm.tm_mon + 1);
    ASSERT_EQ(f.day, tm.tm_mday);
    ASSERT_EQ(f.weekday, tm.tm_wday + 1);
    ASSERT_EQ(f.hour, tm.tm_hour);
    ASSERT_EQ(f.minute, tm.tm_min);
    ASSERT_EQ(f.second, tm.tm_sec);
    ASSERT_EQ(f.hundredth, cs);
    TIMEDATE again{};
    ASSERT_EQ(TimeFromFields(&f, &again), NOERROR);
    ASSERT_EQ(again.Innards[0], td.Innards[0]);
    ASSERT_EQ(again.Innards[1], td.Innards[1]);
    int back_cs = -1;
    ASSERT_EQ(TimeToUnix(&td, &back_cs), unix_seconds);
    ASSERT_EQ(back_cs, cs);
  }
}

TEST(TimeDate, CalendarValidityLeapYearsAndLimits) {
  struct Case {
    int y, mo, d, h, mi, s, cs, zone;
    bool ok;
  } cases[] = {
      {2024, 2, 29, 0, 0, 0, 0, 0, true},     {2023, 2, 29, 0, 0, 0, 0, 0, false},
      {1900, 2, 29, 0, 0, 0, 0, 0, false},    {2000, 2, 29, 0, 0, 0, 0, 0, true},
      {2026, 4, 31, 0, 0, 0, 0, 0, false},    {2026, 13, 1, 0, 0, 0, 0, 0, false},
      {2026, 0, 1, 0, 0, 0, 0, 0, false},     {2026, 1, 0, 0, 0, 0, 0, 0, false},
      {2026, 1, 1, 24, 0, 0, 0, 0, false},    {2026, 1, 1, 0, 60, 0, 0, 0, false},
      {2026, 1, 1, 0, 0, 60, 0, 0, false},    {2026, 1, 1, 0, 0, 0, 100, 0, false},
      {1, 1, 1, 0, 0, 0, 0, 0, true},         {1, 1, 1, 0, 0, 0, 0, 60, false},
      {1, 1, 1, 0, 0, 0, 0, -60, true},       {9999, 12, 31, 23, 59, 59, 99, 0, true},
      {9999, 12, 31, 23, 59, 59, 99, -60, false}, {0, 12, 31, 0, 0, 0, 0, 0, false},
      {10000, 1, 1, 0, 0, 0, 0, 0, false},    {2026, 1, 1, 0, 0, 0, 0, 20, false},
      {2026, 1, 1, 0, 0, 0, 0, 855, false},   {2026, 1, 1, 0, 0, 0, 0, -735, false},
  };
  for (const auto& c : cases) {
    TimeFields f = Fields(c.y, c.mo, c.d, c.h, c.mi, c.s, c.cs, c.zone);
    TIMEDATE td{};
    EXPECT_EQ(TimeFromFields(&f, &td) == NOERROR, c.ok)
        << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << " zone " << c.zone;
  }
  TIMEDATE lo{}, hi{};
  TimeConstant(true, &lo);
  TimeConstant(false, &hi);
  TimeFields f;
  ASSERT_EQ(TimeToFields(&lo, &f), NOERROR);
  EXPECT_EQ(f.year, 1);
  EXPECT_EQ(f.weekday, 2);  // 0001-01-01 was a Monday in the extended calendar
  ASSERT_EQ(TimeToFields(&hi, &f), NOERROR);
  EXPECT_EQ(f.year, 9999);
  EXPECT_EQ(f.hundredth, 99);
  EXPECT_EQ(TimeCompare(&lo, &hi), -1);
}

TEST(TimeDate, DayBoundariesAcrossZones) {
  // 23:59:59.99 local in +14 is 09:59:59.99 GMT the same day; 00:00 in -12
  // is 12:00 GMT; 00:30 in +05:30 is 19:00 GMT the day before.
  TIMEDATE td = FromFields(Fields(2026, 3, 1, 0, 30, 0, 0, 330));
  TIMEDATE gmt = FromFields(Fields(2026, 2, 28, 19, 0, 0, 0, 0));
  EXPECT_EQ(td.Innards[0], gmt.Innards[0]);
  EXPECT_EQ(td.Innards[1] & 0xFFFFFF, gmt.Innards[1]);
  EXPECT_EQ(TimeCompare(&td, &gmt), 0);
  TIMEDATE leap_eve = FromFields(Fields(2024, 3, 1, 1, 0, 0, 0, 120));
  TimeFields f;
  ASSERT_EQ(TimeToZone(&leap_eve, 0, false, &td), NOERROR);
  ASSERT_EQ(TimeToFields(&td, &f), NOERROR);
  EXPECT_EQ(f.month, 2);
  EXPECT_EQ(f.day, 29);
  EXPECT_EQ(f.hour, 23);
}

TEST(TimeDate, DateAloneAndTimeAlone) {
  TimeFields d = Fields(2026, 12, 12, 0, 0, 0, 0, 60);
  d.date_only = true;
  TIMEDATE td = FromFields(d);
  EXPECT_EQ(td.Innards[0], TIME_ANYTIME);
  TimeFields f;
  ASSERT_EQ(TimeToFields(&td, &f), NOERROR);
  EXPECT_TRUE(f.date_only);
  EXPECT_EQ(f.day, 12);
  EXPECT_EQ(f.weekday, 7);
  EXPECT_EQ(f.zone_minutes, 60);

  TimeFields t = Fields(0, 0, 0, 16, 46, 12, 5, 0);
  t.time_only = true;
  td = FromFields(t);
  EXPECT_EQ(td.Innards[1], DATE_ALLDAY);
  ASSERT_EQ(TimeToFields(&td, &f), NOERROR);
  EXPECT_TRUE(f.time_only);
  EXPECT_EQ(f.hour, 16);
  EXPECT_EQ(f.hundredth, 5);

  t.date_only = true;
  EXPECT_EQ(TimeFromFields(&t, &td), ERR_BAD_ARGUMENT);
}

TEST(TimeDate, NullAndCorruptValuesAreRefused) {
  const TIMEDATE bad[] = {{{0, 0}},
                          {{0xFFFFFFFFu, 0xFFFFFFFFu}},
                          {{8640000u, kDay2000}},            // time past the end of a day
                          {{0, 100}},                        // day before the year 1
                          {{0, 0x00FFFFFFu}},                // day after the year 9999
                          {{8640000u, DATE_ALLDAY}}};
  for (const auto& td : bad) {
    TimeFields f;
    EXPECT_NE(TimeToFields(&td, &f), NOERROR) << td.Innards[0] << " " << td.Innards[1];
    TIMEDATE copy = td;
    EXPECT_EQ(TimeAdjust(&copy, 1, 0, 0, 0, 0, 0), ERR_BAD_ARGUMENT);
    EXPECT_EQ(TimeDifference(&td, &td), 0.0);
    EXPECT_EQ(TimeToUnix(&td), 0);
  }
  EXPECT_TRUE(TimeIsNull(&bad[0]));
  EXPECT_TRUE(TimeIsNull(&bad[1]));
  EXPECT_FALSE(TimeIsNull(&bad[2]));
  TIMEDATE valid = FromFields(Fields(2026, 1, 1, 0, 0, 0, 0, 0));
  EXPECT_EQ(TimeCompare(&bad[0], &valid), -1);
  EXPECT_EQ(TimeCompare(&valid, &bad[0]), 1);
}

TEST(TimeDate, AdjustByCalendarUnitsAndTimeUnits) {
  struct Case {
    TimeFields from;
    int seconds, minutes, hours, days, months, years;
    int y, mo, d, h, mi;
  } cases[] = {
      {Fields(2026, 1, 31, 10, 0, 0, 0, 60), 0, 0, 0, 0, 1, 0, 2026, 2, 28, 10, 0},
      {Fields(2024, 1, 31, 10, 0, 0, 0, 60), 0, 0, 0, 0, 1, 0, 2024, 2, 29, 10, 0},
      {Fields(2024, 2, 29, 10, 0, 0, 0, 60), 0, 0, 0, 0, 0, 1, 2025, 2, 28, 10, 0},
      {Fields(2026, 12, 31, 23, 0, 0, 0, 330), 0, 0, 2, 0, 0, 0, 2027, 1, 1, 1, 0},
      {Fields(2026, 3, 1, 0, 0, 0, 0, -210), -1, 0, 0, 0, 0, 0, 2026, 2, 28, 23, 59},
      {Fields(2026, 1, 15, 12, 0, 0, 0, 0), 0, 0, 0, -15, -13, 0, 2024, 11, 30, 12, 0},
      {Fields(2026, 5, 5, 5, 5, 0, 0, 0), 0, 90, 0, 365, 0, -1, 2026, 5, 5, 6, 35},
  };
  for (const auto& c : cases) {
    TIMEDATE td = FromFields(c.from);
    ASSERT_EQ(TimeAdjust(&td, c.seconds, c.minutes, c.hours, c.days, c.months, c.years), NOERROR);
    TimeFields f;
    ASSERT_EQ(TimeToFields(&td, &f), NOERROR);
    EXPECT_EQ(f.year, c.y);
    EXPECT_EQ(f.month, c.mo);
    EXPECT_EQ(f.day, c.d);
    EXPECT_EQ(f.hour, c.h);
    EXPECT_EQ(f.minute, c.mi);
    EXPECT_EQ(f.zone_minutes, c.from.zone_minutes);
  }
  TIMEDATE hi{};
  TimeConstant(false, &hi);
  const TIMEDATE before = hi;
  EXPECT_EQ(TimeAdjust(&hi, 1, 0, 0, 0, 0, 0), ERR_BAD_ARGUMENT);
  EXPECT_EQ(hi.Innards[0], before.Innards[0]);
  EXPECT_EQ(hi.Innards[1], before.Innards[1]);

  TimeFields date = Fields(2026, 1, 31, 0, 0, 0, 0, 0);
  date.date_only = true;
  TIMEDATE td = FromFields(date);
  ASSERT_EQ(TimeAdjust(&td, 0, 0, 0, 1, 1, 0), NOERROR);
  TimeFields f;
  ASSERT_EQ(TimeToFields(&td, &f), NOERROR);
  EXPECT_TRUE(f.date_only);
  EXPECT_EQ(f.month, 3);
  EXPECT_EQ(f.day, 1);

  TimeFields clock = Fields(0, 0, 0, 23, 30, 0, 0, 0);
  clock.time_only = true;
  td = FromFields(clock);
  ASSERT_EQ(TimeAdjust(&td, 0, 45, 0, 0, 0, 0), NOERROR);
  ASSERT_EQ(TimeToFields(&td, &f), NOERROR);
  EXPECT_EQ(f.hour, 0);
  EXPECT_EQ(f.minute, 15);
}

TEST(TimeDate, DifferenceCompareAndZoneChangeKeepTheInstant) {
  TIMEDATE a = FromFields(Fields(2026, 6, 1, 12, 0, 0, 50, 120));
  TIMEDATE b = FromFields(Fields(2026, 6, 1, 5, 0, 0, 0, -300, true));
  EXPECT_DOUBLE_EQ(TimeDifference(&a, &b), 3600.5);  // 10:00:00.50 GMT against 09:00 GMT
  EXPECT_DOUBLE_EQ(TimeDifference(&b, &a), -3600.5);
  EXPECT_EQ(TimeCompare(&a, &b), 1);
  EXPECT_EQ(TimeCompare(&b, &a), -1);
  TIMEDATE moved{};
  ASSERT_EQ(TimeToZone(&a, 345, false, &moved), NOERROR);
  EXPECT_EQ(TimeCompare(&a, &moved), 0);
  EXPECT_EQ(moved.Innards[0], a.Innards[0]);
  TimeFields f;
  ASSERT_EQ(TimeToFields(&moved, &f), NOERROR);
  EXPECT_EQ(f.hour, 15);
  EXPECT_EQ(f.minute, 45);
  EXPECT_EQ(TimeToZone(&a, 20, false, &moved), ERR_BAD_ARGUMENT);
}

TEST(TimeDate, UnixConversionClampsOutOfRange) {
  TIMEDATE td{}, lo{}, hi{};
  TimeConstant(true, &lo);
  TimeConstant(false, &hi);
  TimeFromUnix(INT64_MIN, 0, 0, false, &td);
  EXPECT_EQ(TimeCompare(&td, &lo), 0);
  TimeFromUnix(INT64_MAX, 0, 0, false, &td);
  EXPECT_EQ(TimeCompare(&td, &hi), 0);
  TimeFromUnix(-1, 50, 0, false, &td);
  int cs = 0;
  EXPECT_EQ(TimeToUnix(&td, &cs), -1);
  EXPECT_EQ(cs, 50);
}

TEST(TimeDate, LocalZoneFollowsTz) {
  plat_test::ScopedEnv tz("TZ", "EST5EDT,M3.2.0,M11.1.0");
  TIMEDATE winter = FromFields(Fields(2026, 1, 15, 12, 0, 0, 0, 0));
  TIMEDATE summer = FromFields(Fields(2026, 7, 15, 12, 0, 0, 0, 0));
  int zone = 0;
  bool dst = true;
  TimeLocalZone(&winter, &zone, &dst);
  EXPECT_EQ(zone, -300);
  EXPECT_FALSE(dst);
  TimeLocalZone(&summer, &zone, &dst);
  EXPECT_EQ(zone, -300);
  EXPECT_TRUE(dst);

  TimeFields local = Fields(2026, 7, 15, 12, 0, 0, 0, 999);
  TIMEDATE td{};
  ASSERT_EQ(TimeFromLocalFields(&local, &td), NOERROR);
  TimeFields f;
  ASSERT_EQ(TimeToZone(&td, 0, false, &td), NOERROR);
  ASSERT_EQ(TimeToFields(&td, &f), NOERROR);
  EXPECT_EQ(f.hour, 16);

  struct ZoneCase {
    const char* tz;
    int zone;
  } zones[] = {{"IST-5:30", 330}, {"NPT-5:45", 345}, {"NST3:30", -210},
               {"LINT-14", 840},  {"BIT12", -720},   {"UTC0", 0}};
  for (const auto& z : zones) {
    plat_test::ScopedEnv inner("TZ", z.tz);
    TimeLocalZone(&winter, &zone, &dst);
    EXPECT_EQ(zone, z.zone) << z.tz;
    EXPECT_FALSE(dst);
  }
  TimeLocalZone(&winter, &zone, &dst);
  EXPECT_EQ(zone, -300) << "TZ back to a value seen before";
}

TEST(TimeDate, LocalZoneFollowsTzUnset) {
  plat_test::ScopedEnv unset("TZ", nullptr);
  TIMEDATE winter = FromFields(Fields(2026, 1, 15, 12, 0, 0, 0, 0));
  int system_zone = 0, zone = 0;
  bool dst = false;
  TimeLocalZone(&winter, &system_zone, &dst);
  {
    plat_test::ScopedEnv other("TZ", system_zone == 840 ? "BIT12" : "LINT-14");
    TimeLocalZone(&winter, &zone, &dst);
    EXPECT_NE(zone, system_zone);
  }
  TimeLocalZone(&winter, &zone, &dst);
  EXPECT_EQ(zone, system_zone) << "TZ unset again";
}

TEST(TimeDate, NowIsTheCurrentTimeInTheLocalZone) {
  plat_test::ScopedEnv tz("TZ", "IST-5:30");
  TIMEDATE now{};
  TimeNow(&now);
  EXPECT_LE(std::llabs(TimeToUnix(&now) - static_cast<int64_t>(time(nullptr))), 2);
  TimeFields f;
  ASSERT_EQ(TimeToFields(&now, &f), NOERROR);
  EXPECT_EQ(f.zone_minutes, 330);
}
