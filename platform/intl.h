// International settings, and numbers and times written as text by format
// records.
//
// Settings (IntlGetSettings): English names, United States forms, unless
// the settings (environment.h) say otherwise:
//   "DateOrder" MDY | DMY | YMD (MDY), "DateSeparator" ("/"),
//   "TimeSeparator" (":"), "Clock" 12 | 24 (12), "DecimalSeparator" ("."),
//   "ThousandsSeparator" (","), "CurrencySymbol" ("$"), "CurrencySuffix"
//   1 | 0 (0), "FourDigitYear" 1 | 0 (1).
// Dates and times are shown in the process's zone (TZ) unless the zone is
// shown; month and weekday names are English.
#pragma once
#include "platform/types.h"

namespace plat {

#pragma pack(push, 1)
struct INTLFORMAT {
  uint16_t Flags;          // INTL_*
  uint8_t CurrencyDigits;
  uint8_t Length;          // sizeof(INTLFORMAT)
  int16_t TimeZone;        // the process's zone, minutes east of GMT
  char AMString[8];
  char PMString[8];
  char CurrencyString[8];
  char ThousandString[4];
  char DecimalString[4];
  char DateString[4];
  char TimeString[4];
  char YesterdayString[31];
  char TodayString[31];
  char TomorrowString[31];
};
static_assert(sizeof(INTLFORMAT) == 139);

// Number format (4 bytes, as field and column records hold it).
struct NFMT {
  uint8_t Digits;      // decimals of fixed, scientific and currency (0..15)
  uint8_t Format;      // NFMT_*
  uint8_t Attributes;  // NATTR_*
  uint8_t Unused;
};
// Time format (4 bytes).
struct TFMT {
  uint8_t Date;       // TDFMT_*
  uint8_t Time;       // TTFMT_*
  uint8_t Zone;       // TZFMT_*
  uint8_t Structure;  // TSFMT_*
};

// The format record of the date-time formatter (49 bytes), filled from a
// field's extended record: its own date and time settings.
struct DTFORMAT {
  uint8_t Preference;    // not read
  uint32_t Flags;        // not read
  uint32_t Flags2;       // not read
  uint8_t DayOfWeek;     // 0 none, 1 "Mon", 2 "Monday", 3 "(Mon)", 4 "(Monday)"
  uint8_t YearFormat;    // 0 as DateSpecials and the settings say, 1 two digits, 2 and more four
  uint8_t MonthFormat;   // 0 and 2 two digits, 1 no leading zero, 3 "Jan", 4 "January"
  uint8_t DayFormat;     // 0 and 2 two digits, 1 no leading zero
  uint8_t DateDisplay;   // 0 no date; 1 weekday and date, 2 year and month, 3 weekday,
                         // month and day, 4 weekday, 5 month, 6 month and day, 7 date,
                         // 8 day, 9 year
  uint8_t TimeDisplay;   // 0 no time, 1 hour, 2 hour and minute, 3 and second,
                         // 4 and hundredths
  uint8_t DateSpecials;  // DT_SPECIAL_*
  uint8_t Zone;          // TZFMT_*
  const char* DateSeparator1;  // between the first two parts of a date (nullptr or "":
  const char* DateSeparator2;  // the settings' date separator), between the next two
  const char* DateSeparator3;  // after the weekday (nullptr or "": a blank)
  const char* TimeSeparator;   // between time parts (nullptr or "": the settings')
};
#pragma pack(pop)
static_assert(sizeof(DTFORMAT) == 17 + 4 * sizeof(const char*));

enum : uint16_t {
  INTL_CURRENCY_SUFFIX = 0x0001,     // "1.00 $" rather than "$1.00"
  INTL_CURRENCY_SPACE = 0x0002,      // a blank between symbol and number
  INTL_NUMBER_LEADING_ZERO = 0x0004, // "0.5" rather than ".5"
  INTL_CLOCK_24_HOUR = 0x0008,
  INTL_DAYLIGHT_SAVINGS = 0x0010,    // the process's zone keeps daylight saving
  INTL_DATE_MDY = 0x0020,
  INTL_DATE_DMY = 0x0040,
  INTL_DATE_YMD = 0x0080,
  INTL_DATE_4DIGIT_YEAR = 0x0100,    // years of four digits where the format leaves it open
  INTL_TIME_AMPM_PREFIX = 0x0200,    // "AM 09:30" rather than "09:30 AM"
};

enum : uint8_t { NFMT_GENERAL = 0, NFMT_FIXED = 1, NFMT_SCIENTIFIC = 2, NFMT_CURRENCY = 3 };
enum : uint8_t {
  NATTR_PUNCTUATED = 0x01,  // thousands separators
  NATTR_PARENS = 0x02,      // negative numbers in parentheses
  NATTR_PERCENT = 0x04,     // times 100, then "%"
  NATTR_VARYING = 0x08,     // fixed and currency drop trailing zero decimals
};
enum : uint8_t {
  TDFMT_FULL = 0,       // year, month and day
  TDFMT_CPARTIAL = 1,   // the year only when it is not this year
  TDFMT_PARTIAL = 2,    // month and day
  TDFMT_DPARTIAL = 3,   // year and month
  TDFMT_FULL4 = 4,      // the same four with four-digit years
  TDFMT_CPARTIAL4 = 5,
  TDFMT_DPARTIAL4 = 6,
};
enum : uint8_t { TTFMT_FULL = 0, TTFMT_PARTIAL = 1, TTFMT_HOUR = 2 };  // h:m:s, h:m, h
enum : uint8_t {
  TZFMT_NEVER = 0,      // in the process's zone, no zone shown
  TZFMT_SOMETIMES = 1,  // in its own zone with the zone when that is not the process's
  TZFMT_ALWAYS = 2,     // in its own zone with the zone (" +01:00")
};
enum : uint8_t {
  TSFMT_DATE = 0,
  TSFMT_TIME = 1,
  TSFMT_DATETIME = 2,
  TSFMT_CDATETIME = 3,  // the settings' words for yesterday, today and tomorrow
};
enum : uint8_t {
  DT_SPECIAL_TODAY = 0x01,          // yesterday, today, tomorrow as words
  DT_SPECIAL_4DIGIT_YEAR = 0x02,    // always four digits
  DT_SPECIAL_4DIGIT_CENTURY = 0x04, // four digits for years of another century
  DT_SPECIAL_HIDE_THIS_YEAR = 0x08, // no year when it is this year
};

// The settings in force (see above).
void IntlGetSettings(INTLFORMAT* intl);

// Writes the text into `text` (cut to size - 1 bytes: ERR_TRUNCATED; always
// terminated) and its length into *length. A null `intl` takes the settings;
// a null format record the first form of each field (general numbers; full
// date and time, no zone). ERR_BAD_ARGUMENT for a number that is not finite
// or a time that names no instant.
[[nodiscard]] STATUS NumberToTextFormatted(const INTLFORMAT* intl, const NFMT* format, double value, char* text,
                             uint16_t size, uint16_t* length);
[[nodiscard]] STATUS TimeToTextFormatted(const INTLFORMAT* intl, const TFMT* format, const TIMEDATE* td,
                           char* text, uint16_t size, uint16_t* length);
// "lower - upper".
[[nodiscard]] STATUS TimeRangeToTextFormatted(const INTLFORMAT* intl, const TFMT* format,
                                const TIMEDATE_PAIR* range, char* text, uint16_t size,
                                uint16_t* length);

// The date-time formatter.
using HDTFORMATTER = uint16_t;
[[nodiscard]] STATUS DateTimeFormatterCreate(HDTFORMATTER* formatter);
STATUS DateTimeFormatterFree(HDTFORMATTER formatter);
// A format whose date and time displays are both 0 writes as
// TimeToTextFormatted does with no format record.
[[nodiscard]] STATUS DateTimeFormat(HDTFORMATTER formatter, const INTLFORMAT* intl, const DTFORMAT* format,
                      const TIMEDATE* td, char* text, uint16_t size, uint16_t* length);

}  // namespace plat
