// Numbers and times written by format records and by the date-time
// formatter, against a Python reference; the international settings; bad
// records.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/intl.h"
#include "platform/status.h"
#include "platform/timedate.h"
#include "tests/platform/scoped_env.h"
#include "tests/platform/store_test_support.h"
#include "tests/support/python_reference.h"

namespace {

using namespace plat;

// Formats numbers and times under many settings and checks the texts against a Python script given
// the same cases. Number, Time and Formatter each produce one text and store it with a JSON
// description of its inputs; nothing is compared until Compare sends the whole list to the script,
// so a test that adds cases must end with it. Two further tests check fixed texts and statuses
// directly. The zone string serves both TZ and the script: one hour east of UTC, with summer time
// from the last Sunday of March to the last Sunday of October.
constexpr const char* kZone = "CET-1CEST,M3.5.0,M10.5.0/3";

// The name holds only while the settings variables are unset, which SetUp sees to; IntlGetSettings
// then gives month-day-year dates and a decimal point.
INTLFORMAT UnitedStates() {
  INTLFORMAT intl;
  IntlGetSettings(&intl);
  return intl;
}

INTLFORMAT Continental() {
  INTLFORMAT intl = UnitedStates();
  // Assigned, not OR-ed, so no default flag carries over. Strings not set below, such as the time
  // separator, keep their defaults.
  intl.Flags = INTL_DATE_DMY | INTL_CLOCK_24_HOUR | INTL_CURRENCY_SUFFIX | INTL_CURRENCY_SPACE;
  std::strcpy(intl.DateString, ".");
  std::strcpy(intl.DecimalString, ",");
  std::strcpy(intl.ThousandString, ".");
  std::strcpy(intl.CurrencyString, "EUR");
  std::strcpy(intl.TodayString, "heute");
  return intl;
}

INTLFORMAT Prefixed() {
  INTLFORMAT intl = UnitedStates();
  intl.Flags = INTL_DATE_YMD | INTL_TIME_AMPM_PREFIX;
  std::strcpy(intl.DateString, "-");
  std::strcpy(intl.AMString, "am");
  std::strcpy(intl.PMString, "pm");
  return intl;
}

// Describes the settings to the reference. The caller owns the result; the case builders hang it
// under their case, and it is freed with the spec in Compare.
cJSON* IntlJson(const INTLFORMAT& intl) {
  cJSON* j = cJSON_CreateObject();
  cJSON_AddNumberToObject(j, "flags", intl.Flags);
  cJSON_AddStringToObject(j, "am", intl.AMString);
  cJSON_AddStringToObject(j, "pm", intl.PMString);
  cJSON_AddStringToObject(j, "currency", intl.CurrencyString);
  cJSON_AddStringToObject(j, "thousand", intl.ThousandString);
  cJSON_AddStringToObject(j, "decimal", intl.DecimalString);
  cJSON_AddStringToObject(j, "date", intl.DateString);
  cJSON_AddStringToObject(j, "time", intl.TimeString);
  cJSON_AddStringToObject(j, "yesterday", intl.YesterdayString);
  cJSON_AddStringToObject(j, "today", intl.TodayString);
  cJSON_AddStringToObject(j, "tomorrow", intl.TomorrowString);
  return j;
}

// A value to show: a date and time in a zone, a date alone or a time alone.
struct When {
  enum Kind { Instant, DateOnly, TimeOnly } kind = Instant;
  int64_t unix_seconds = 0;
  int hundredths = 0;
  // Leaves summer time out: kSummerLocal has 60 with dst set and shows 13:05 UTC as 15:05, one
  // hour for the zone and one for dst.
  int zone = 0;  // minutes east
  bool dst = false;
  // For TimeOnly these hold hour, minute and second, so kTimeAlone with 12, 0, 5 and 7 hundredths
  // is 12:00:05.07.
  int y = 0, m = 0, d = 0;

  // An Instant is converted from Unix time with its zone; the other kinds go through TimeFields,
  // where date_only or time_only tells which half is given.
  TIMEDATE Td() const {
    TIMEDATE td{};
    if (kind == Instant) {
      TimeFromUnix(unix_seconds, hundredths, zone, dst, &td);
      return td;
    }
    TimeFields f;
    if (kind == DateOnly) {
      f.year = y, f.month = m, f.day = d, f.date_only = true;
    } else {
      f.hour = y, f.minute = m, f.second = d, f.hundredth = hundredths, f.time_only = true;
    }
    EXPECT_EQ(TimeFromFields(&f, &td), NOERROR);
    return td;
  }
  cJSON* Json() const {
    cJSON* j = cJSON_CreateObject();
    if (kind == Instant) {
      cJSON_AddNumberToObject(j, "unix", static_cast<double>(unix_seconds));
      cJSON_AddNumberToObject(j, "hundredths", hundredths);
      cJSON_AddNumberToObject(j, "zone", zone);
      cJSON_AddBoolToObject(j, "dst", dst);
    } else {
      const int values[] = {y, m, d, hundredths};
      // A date sends three numbers and a time four, the last being hundredths: kTimeAlone becomes
      // [12, 0, 5, 7].
      cJSON_AddItemToObject(j, kind == DateOnly ? "date" : "time", cJSON_CreateIntArray(values, kind == DateOnly ? 3 : 4));
    }
    return j;
  }
};

// 2026-07-04 13:05:09.25 UTC (a Saturday; 15:05 in the zone's summer time).
constexpr int64_t kSummer = 1783170309;
// 2026-01-15 23:30:00 UTC (00:30 the next day in the zone's winter time).
constexpr int64_t kWinter = 1768519800;
// The clock the tests set: 2026-07-04 08:00 UTC.
constexpr int64_t kNow = 1783152000;

const When kSummerLocal{When::Instant, kSummer, 25, 60, true};
// The same instant as kSummerLocal, but 330 minutes east without summer time: 18:35:09.25.
const When kSummerIndia{When::Instant, kSummer, 25, 330, false};
const When kWinterLocal{When::Instant, kWinter, 0, 60, false};
const When kYesterday{When::Instant, kSummer - 86400, 0, 60, true};
// Goes back 365 days to 4 July 2025; no 29 February lies between, so only the year changes.
const When kLastYear{When::Instant, kSummer - 365 * 86400, 0, 60, true};
const When kOldDate{When::DateOnly, 0, 0, 0, false, 1999, 12, 31};
const When kTimeAlone{When::TimeOnly, 0, 7, 0, false, 12, 0, 5};

class FormatTest : public store_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // Settings left in the environment of the test run would change what UnitedStates returns, and
    // with it the cases built on it.
    for (const char* name : {"DateOrder", "DateSeparator", "TimeSeparator", "Clock", "DecimalSeparator",
                             "ThousandsSeparator", "CurrencySymbol", "CurrencySuffix", "FourDigitYear"})
      unsetenv(name);
    TIMEDATE now;
    // A fixed clock makes relative forms such as today and this year repeatable; the reference
    // gets the same kNow with each time case.
    TimeFromUnix(kNow, 0, 60, true, &now);
    ClockSet(&now);
  }
  void TearDown() override {
    ClockSet(nullptr);
    StoreTest::TearDown();
  }

  struct Case {
    std::string ours;
    // Holds the inputs for the reference, not its answer. The case owns the object until Compare
    // puts it into the spec.
    cJSON* reference;
  };

  void Number(const INTLFORMAT& intl, NFMT nfmt, double value) {
    char text[128];
    EXPECT_EQ(NumberToTextFormatted(&intl, &nfmt, value, text, sizeof text, nullptr), NOERROR);
    cJSON* c = cJSON_CreateObject();
    cJSON_AddStringToObject(c, "kind", "number");
    cJSON_AddNumberToObject(c, "value", value);
    const int f[] = {nfmt.Digits, nfmt.Format, nfmt.Attributes};
    cJSON_AddItemToObject(c, "nfmt", cJSON_CreateIntArray(f, 3));
    cJSON_AddItemToObject(c, "intl", IntlJson(intl));
    cases_.push_back({text, c});
  }

  void Time(const INTLFORMAT& intl, TFMT tfmt, const When& when) {
    char text[128];
    const TIMEDATE td = when.Td();
    EXPECT_EQ(TimeToTextFormatted(&intl, &tfmt, &td, text, sizeof text, nullptr), NOERROR);
    cJSON* c = cJSON_CreateObject();
    cJSON_AddStringToObject(c, "kind", "time");
    cJSON_AddItemToObject(c, "when", when.Json());
    const int f[] = {tfmt.Date, tfmt.Time, tfmt.Zone, tfmt.Structure};
    cJSON_AddItemToObject(c, "tfmt", cJSON_CreateIntArray(f, 4));
    cJSON_AddNumberToObject(c, "now", static_cast<double>(kNow));
    cJSON_AddItemToObject(c, "intl", IntlJson(intl));
    cases_.push_back({text, c});
  }

  void Formatter(const INTLFORMAT& intl, const DTFORMAT& dt, const When& when) {
    HDTFORMATTER formatter = 0;
    ASSERT_EQ(DateTimeFormatterCreate(&formatter), NOERROR);
    char text[128];
    const TIMEDATE td = when.Td();
    EXPECT_EQ(DateTimeFormat(formatter, &intl, &dt, &td, text, sizeof text, nullptr), NOERROR);
    DateTimeFormatterFree(formatter);
    cJSON* c = cJSON_CreateObject();
    cJSON_AddStringToObject(c, "kind", "formatter");
    cJSON_AddItemToObject(c, "when", when.Json());
    cJSON* j = cJSON_AddObjectToObject(c, "dt");
    cJSON_AddNumberToObject(j, "weekday", dt.DayOfWeek);
    cJSON_AddNumberToObject(j, "year", dt.YearFormat);
    cJSON_AddNumberToObject(j, "month", dt.MonthFormat);
    cJSON_AddNumberToObject(j, "day", dt.DayFormat);
    cJSON_AddNumberToObject(j, "date_display", dt.DateDisplay);
    cJSON_AddNumberToObject(j, "time_display", dt.TimeDisplay);
    cJSON_AddNumberToObject(j, "specials", dt.DateSpecials);
    cJSON_AddNumberToObject(j, "zone", dt.Zone);
    // cJSON makes no string from a null pointer and the key would be missing, so an absent
    // separator is sent as empty text.
    cJSON_AddStringToObject(j, "sep1", dt.DateSeparator1 ? dt.DateSeparator1 : "");
    cJSON_AddStringToObject(j, "sep2", dt.DateSeparator2 ? dt.DateSeparator2 : "");
    cJSON_AddStringToObject(j, "sep3", dt.DateSeparator3 ? dt.DateSeparator3 : "");
    cJSON_AddStringToObject(j, "tsep", dt.TimeSeparator ? dt.TimeSeparator : "");
    cJSON_AddNumberToObject(c, "now", static_cast<double>(kNow));
    cJSON_AddItemToObject(c, "intl", IntlJson(intl));
    cases_.push_back({text, c});
  }

  // Runs the reference over every case and compares.
  void Compare() {
    cJSON* spec = cJSON_CreateObject();
    cJSON_AddStringToObject(spec, "tz", kZone);
    cJSON* list = cJSON_AddArrayToObject(spec, "cases");
    // The list takes over the case objects, so they must not be freed one by one after this.
    for (const Case& c : cases_) cJSON_AddItemToArray(list, c.reference);
    char* text = cJSON_PrintUnformatted(spec);
    const std::string output =
        testsupport::RunPythonReference("tests/platform/reference/formats.py", text, root_ + "/formats.json");
    cJSON* expected = cJSON_Parse(output.c_str());
    // Stops before the loop indexes into a list that is too short. Output that does not parse
    // gives size 0 and ends here too, with the script's output in the failure text.
    ASSERT_EQ(cJSON_GetArraySize(expected), static_cast<int>(cases_.size())) << output;
    for (size_t i = 0; i < cases_.size(); ++i) {
      char* input = cJSON_PrintUnformatted(cJSON_GetArrayItem(list, static_cast<int>(i)));
      EXPECT_EQ(cases_[i].ours, cJSON_GetArrayItem(expected, static_cast<int>(i))->valuestring) << input;
      cJSON_free(input);
    }
    cJSON_Delete(expected);
    cJSON_free(text);
    // Frees the cases along with the spec, so cases_ is cleared next and keeps no dangling
    // pointers.
    cJSON_Delete(spec);
    cases_.clear();
  }

  plat_test::ScopedEnv tz_{"TZ", kZone};
  std::vector<Case> cases_;
};

TEST_F(FormatTest, NumbersMatchTheReference) {
  const INTLFORMAT us = UnitedStates();
  INTLFORMAT bare = us;
  bare.Flags &= static_cast<uint16_t>(~INTL_NUMBER_LEADING_ZERO);
  // Several values sit on an edge: with two decimals -0.001 rounds to zero and leaves the sign in
  // question, 999.995 lies at the carry into a fourth digit, and 0.1 + 0.2 is not exactly 0.3.
  const double values[] = {0, 1, -1, 3.5, 0.5, -0.001, 1234567.891, 1e20, 1.5e-7, 0.1 + 0.2, -1234.5, 999.995};
  const NFMT formats[] = {
      {0, NFMT_GENERAL, 0, 0},
      {0, NFMT_GENERAL, NATTR_PUNCTUATED, 0},
      {2, NFMT_FIXED, 0, 0},
      {2, NFMT_FIXED, NATTR_PUNCTUATED | NATTR_PARENS, 0},
      {1, NFMT_FIXED, NATTR_PERCENT, 0},
      {4, NFMT_FIXED, NATTR_VARYING, 0},
      {2, NFMT_SCIENTIFIC, 0, 0},
      {0, NFMT_SCIENTIFIC, NATTR_PARENS, 0},
      {2, NFMT_CURRENCY, NATTR_PUNCTUATED, 0},
      {2, NFMT_CURRENCY, NATTR_PARENS | NATTR_VARYING, 0},
      {20, NFMT_FIXED, 0, 0},
  };
  for (const INTLFORMAT& intl : {us, Continental(), bare})
    for (const NFMT& f : formats)
      for (double v : values) Number(intl, f, v);
  Compare();
}

TEST_F(FormatTest, TimesMatchTheReference) {
  const std::vector<TFMT> formats = {
      {TDFMT_FULL, TTFMT_FULL, TZFMT_NEVER, TSFMT_DATETIME},
      {TDFMT_PARTIAL, TTFMT_PARTIAL, TZFMT_NEVER, TSFMT_DATETIME},
      {TDFMT_DPARTIAL, TTFMT_HOUR, TZFMT_NEVER, TSFMT_DATETIME},
      {TDFMT_CPARTIAL, TTFMT_FULL, TZFMT_NEVER, TSFMT_DATETIME},
      {TDFMT_FULL4, TTFMT_FULL, TZFMT_NEVER, TSFMT_DATE},
      {TDFMT_CPARTIAL4, TTFMT_FULL, TZFMT_NEVER, TSFMT_TIME},
      {TDFMT_DPARTIAL4, TTFMT_FULL, TZFMT_ALWAYS, TSFMT_DATETIME},
      {TDFMT_FULL, TTFMT_FULL, TZFMT_SOMETIMES, TSFMT_DATETIME},
      {TDFMT_FULL, TTFMT_PARTIAL, TZFMT_NEVER, TSFMT_CDATETIME},
      {2, 0, 0, 1},  // the time text of the MIME export: seconds, no date, no zone
  };
  // This and clock24 each differ from UnitedStates by one flag, so a mismatch seen only there
  // points at that flag.
  INTLFORMAT two_digit = UnitedStates();
  two_digit.Flags &= static_cast<uint16_t>(~INTL_DATE_4DIGIT_YEAR);
  INTLFORMAT clock24 = UnitedStates();
  clock24.Flags |= INTL_CLOCK_24_HOUR;
  // 5 settings, 10 formats and 7 values give 350 cases. The full cross also asks for the time of a
  // date alone and the date of a time alone.
  for (const INTLFORMAT& intl : {UnitedStates(), Continental(), Prefixed(), two_digit, clock24})
    for (const TFMT& f : formats)
      for (const When& w : {kSummerLocal, kSummerIndia, kWinterLocal, kYesterday, kLastYear, kOldDate, kTimeAlone})
        Time(intl, f, w);
  Compare();
}

TEST_F(FormatTest, TheFormatterMatchesTheReference) {
  std::vector<DTFORMAT> formats;
  auto add = [&](uint8_t weekday, uint8_t year, uint8_t month, uint8_t day, uint8_t date_display,
                 uint8_t time_display, uint8_t specials, uint8_t zone, const char* sep1, const char* sep2,
                 const char* sep3, const char* tsep) {
    DTFORMAT f{};
    f.Preference = 1;
    f.DayOfWeek = weekday, f.YearFormat = year, f.MonthFormat = month, f.DayFormat = day;
    f.DateDisplay = date_display, f.TimeDisplay = time_display, f.DateSpecials = specials, f.Zone = zone;
    f.DateSeparator1 = sep1, f.DateSeparator2 = sep2, f.DateSeparator3 = sep3, f.TimeSeparator = tsep;
    formats.push_back(f);
  };
  add(2, 2, 4, 1, 1, 0, 0, 0, " ", ", ", " ", nullptr);    // Saturday July 4, 2026
  add(1, 1, 2, 2, 7, 2, 0, 0, nullptr, nullptr, nullptr, ".");
  add(3, 0, 3, 2, 3, 3, 0, 2, "-", nullptr, "", nullptr);
  add(4, 0, 1, 1, 4, 4, 0, 0, nullptr, nullptr, nullptr, nullptr);
  add(0, 0, 0, 0, 2, 0, DT_SPECIAL_4DIGIT_CENTURY, 0, nullptr, nullptr, nullptr, nullptr);
  add(0, 0, 3, 0, 6, 1, DT_SPECIAL_TODAY, 1, nullptr, nullptr, nullptr, nullptr);
  // Which year is hidden depends on the fixed clock: dates in 2026 are in this year, while
  // kLastYear in 2025 and kOldDate in 1999 are not.
  add(0, 0, 4, 1, 7, 0, DT_SPECIAL_HIDE_THIS_YEAR | DT_SPECIAL_4DIGIT_YEAR, 0, " ", " ", nullptr, nullptr);
  add(0, 0, 0, 0, 8, 3, 0, 0, nullptr, nullptr, nullptr, nullptr);
  add(0, 1, 0, 0, 9, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  add(0, 0, 0, 0, 5, 4, 0, 2, nullptr, nullptr, nullptr, nullptr);
  add(0, 0, 0, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);  // neither: the default form
  for (const INTLFORMAT& intl : {UnitedStates(), Continental()})
    for (const DTFORMAT& f : formats)
      for (const When& w : {kSummerLocal, kSummerIndia, kWinterLocal, kYesterday, kLastYear, kOldDate, kTimeAlone})
        Formatter(intl, f, w);
  Compare();
}

TEST_F(FormatTest, SettingsChooseTheDefaults) {
  INTLFORMAT intl;
  IntlGetSettings(&intl);
  EXPECT_EQ(intl.Length, sizeof(INTLFORMAT));
  EXPECT_TRUE(intl.Flags & INTL_DATE_MDY);
  EXPECT_STREQ(intl.DecimalString, ".");
  char text[64];
  const NFMT fixed{2, NFMT_FIXED, NATTR_PUNCTUATED, 0};
  // A null INTLFORMAT stands for the current settings: the same call gives another text once the
  // variables below are set.
  ASSERT_EQ(NumberToTextFormatted(nullptr, &fixed, 1234.5, text, sizeof text, nullptr), NOERROR);
  EXPECT_STREQ(text, "1,234.50");
  plat_test::ScopedEnv order("DateOrder", "YMD");
  plat_test::ScopedEnv decimal("DecimalSeparator", ",");
  plat_test::ScopedEnv thousands("ThousandsSeparator", " ");
  plat_test::ScopedEnv clock("Clock", "24");
  IntlGetSettings(&intl);
  EXPECT_TRUE(intl.Flags & INTL_DATE_YMD);
  EXPECT_TRUE(intl.Flags & INTL_CLOCK_24_HOUR);
  ASSERT_EQ(NumberToTextFormatted(nullptr, &fixed, 1234.5, text, sizeof text, nullptr), NOERROR);
  EXPECT_STREQ(text, "1 234,50");
  const TIMEDATE td = kSummerLocal.Td();
  ASSERT_EQ(TimeToTextFormatted(nullptr, nullptr, &td, text, sizeof text, nullptr), NOERROR);
  // DateSeparator was not set, so the slash stays in spite of the new order. The time is 13:05:09
  // UTC plus one hour for the zone and one for summer time, without its hundredths.
  EXPECT_STREQ(text, "2026/07/04 15:05:09");
}

TEST_F(FormatTest, BadValuesAndRecordsGiveStatusesNeverACrash) {
  char text[8];
  // Starts at 99 so that the 0 checked below must have been written by the call.
  uint16_t length = 99;
  EXPECT_EQ(NumberToTextFormatted(nullptr, nullptr, std::nan(""), text, sizeof text, &length), ERR_BAD_ARGUMENT);
  EXPECT_EQ(length, 0);
  // Nine digits are needed and the buffer holds seven plus the terminator, so the text is cut but
  // still terminated.
  EXPECT_EQ(NumberToTextFormatted(nullptr, nullptr, 123456789.0, text, sizeof text, &length), ERR_TRUNCATED);
  EXPECT_STREQ(text, "1234567");
  const TIMEDATE none{{0, 0}};
  EXPECT_EQ(TimeToTextFormatted(nullptr, nullptr, &none, text, sizeof text, nullptr), ERR_BAD_ARGUMENT);
  // Both the handle and the time are bad here; the expected status shows that the handle is
  // checked first.
  EXPECT_EQ(DateTimeFormat(0, nullptr, nullptr, &none, text, sizeof text, nullptr), ERR_INVALID_HANDLE);
  // Records of any bytes: texts without terminators, formats out of range.
  std::mt19937 random(24);
  HDTFORMATTER formatter = 0;
  ASSERT_EQ(DateTimeFormatterCreate(&formatter), NOERROR);
  const TIMEDATE td = kSummerLocal.Td();
  // The generator has a fixed seed, so a failing record comes up again on the next run. The number
  // and the time are good in each round; only formats and settings are arbitrary.
  for (int i = 0; i < 2000; ++i) {
    INTLFORMAT intl;
    NFMT nfmt;
    TFMT tfmt;
    DTFORMAT dt;
    auto fill = [&](void* p, size_t n) {
      for (size_t k = 0; k < n; ++k) static_cast<uint8_t*>(p)[k] = static_cast<uint8_t>(random());
    };
    fill(&intl, sizeof intl);
    fill(&nfmt, sizeof nfmt);
    fill(&tfmt, sizeof tfmt);
    // Only the first 17 bytes are random. The separators are pointers, and random addresses would
    // be read as text, so they are set to null.
    fill(&dt, 17);
    dt.DateSeparator1 = dt.DateSeparator2 = dt.DateSeparator3 = dt.TimeSeparator = nullptr;
    char out[256];
    const STATUS a = NumberToTextFormatted(&intl, &nfmt, (random() % 2000000) / 7.0 - 100000, out, sizeof out, nullptr);
    const STATUS b = TimeToTextFormatted(&intl, &tfmt, &td, out, sizeof out, nullptr);
    const STATUS c = DateTimeFormat(formatter, &intl, &dt, &td, out, sizeof out, nullptr);
    // With good values, odd format bytes may lead to a cut text but must not be refused.
    for (STATUS s : {a, b, c}) EXPECT_TRUE(s == NOERROR || s == ERR_TRUNCATED) << s;
  }
  DateTimeFormatterFree(formatter);
}

}  // namespace
