// Times as text by time format record, and the date-time formatter.
//
// Dates: the parts the format asks for, in the settings' order, joined by
// the date separator; years of two digits (four with the FULL4 forms, or the
// settings' four-digit year), months and days of two. Times: hours, minutes
// and seconds of two digits joined by the time separator, on a 12-hour clock
// with " AM" or " PM" after (or "AM " before with the prefix setting) unless
// the settings keep a 24-hour clock. A date and a time stand one blank
// apart. A value with only a date, or only a time, shows only that, in no
// zone. The zone rules of TZFMT_* decide the zone the value is shown in and
// whether " +hh:mm" (its offset, daylight saving included) follows.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/intl.h"
#include "platform/small_handles.h"
#include "platform/status.h"
#include "platform/text_out.h"
#include "platform/timedate.h"

namespace plat {
namespace {

const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

std::string Two(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

std::string Year(int year, bool four) {
  char text[16];
  // Two digits keep the end of the year alone, so 2005 becomes "05".
  std::snprintf(text, sizeof text, four ? "%04d" : "%02d", four ? year : year % 100);
  return text;
}

// The value as it is shown: its fields in the zone chosen, and the zone
// label ("" for none).
struct Shown {
  TimeFields fields;
  std::string zone;
};

int Offset(const TimeFields& f) { return f.zone_minutes + (f.dst ? 60 : 0); }

std::string ZoneLabel(int offset) {
  char text[16];
  const int magnitude = offset < 0 ? -offset : offset;
  std::snprintf(text, sizeof text, " %c%02d:%02d", offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
  return text;
}

// Picks the zone the value is shown in and fills in its fields there; false when the value does
// not convert. A lone date or time keeps its fields as they are and gets no label, whatever the
// rule.
bool Show(const TIMEDATE& td, uint8_t zone_rule, Shown* out) {
  TimeFields own;
  if (TimeToFields(&td, &own) != NOERROR) return false;
  out->zone.clear();
  if (own.date_only || own.time_only) {
    out->fields = own;
    return true;
  }
  int local_zone = 0;
  bool local_dst = false;
  TimeLocalZone(&td, &local_zone, &local_dst);
  // Whole offsets are compared, so a zone of 60 with daylight saving equals a zone of 120 without
  // it.
  const bool own_zone_is_local = Offset(own) == local_zone + (local_dst ? 60 : 0);
  const bool keep_own = zone_rule == TZFMT_ALWAYS || (zone_rule == TZFMT_SOMETIMES && !own_zone_is_local);
  if (keep_own) {
    out->fields = own;
    out->zone = ZoneLabel(Offset(own));
    return true;
  }
  TIMEDATE local;
  // The value moves to the local zone, and the label stays empty as cleared above.
  return TimeToZone(&td, local_zone, local_dst, &local) == NOERROR && TimeToFields(&local, &out->fields) == NOERROR;
}

// Today's date on the clock, in the process's zone.
TimeFields Today() {
  TIMEDATE now;
  TimeNow(&now);
  TimeFields f;
  // the current time always converts
  (void)TimeToFields(&now, &f);
  return f;
}

// Days from today to the date (-1, 0, 1 matter).
int DaysFromToday(const TimeFields& f) {
  const TimeFields today = Today();
  // Both days are rebuilt as bare dates with their zone fields left zero, so the time of day plays
  // no part and neighbouring days differ by 86400 seconds.
  TimeFields a{}, b{};
  a.year = f.year, a.month = f.month, a.day = f.day, a.date_only = true;
  b.year = today.year, b.month = today.month, b.day = today.day, b.date_only = true;
  TIMEDATE ta, tb;
  // 99 matches none of the days that have a word, so the date itself gets shown.
  if (TimeFromFields(&a, &ta) != NOERROR || TimeFromFields(&b, &tb) != NOERROR) return 99;
  return static_cast<int>(TimeDifference(&ta, &tb) / 86400.0);
}

// An empty answer tells the caller to write the date out; that also happens when the settings hold
// an empty word.
std::string RelativeDay(const INTLFORMAT& intl, int days) {
  if (days == -1) return FieldText(intl.YesterdayString);
  if (days == 0) return FieldText(intl.TodayString);
  if (days == 1) return FieldText(intl.TomorrowString);
  return {};
}

// Date parts in the settings' order: 'Y', 'M', 'D' among those wanted.
std::string Order(uint16_t flags) {
  // The order of these tests matters when both flags are set: year first wins. With neither, the
  // month leads.
  if (flags & INTL_DATE_YMD) return "YMD";
  if (flags & INTL_DATE_DMY) return "DMY";
  return "MDY";
}

std::string JoinParts(const std::vector<std::string>& parts, const std::string& first,
                      const std::string& second) {
  std::string out;
  // first stands before the second part and second before each later one, so a single part comes
  // out bare.
  for (size_t i = 0; i < parts.size(); ++i) out += (i == 0 ? "" : i == 1 ? first : second) + parts[i];
  return out;
}

std::string Clock(const INTLFORMAT& intl, const TimeFields& f, int parts, bool hundredths,
                  const std::string& separator) {
  const bool day24 = intl.Flags & INTL_CLOCK_24_HOUR;
  // On the 12-hour clock 0 and 12 both show as 12, and 13 as 01.
  const int hour = day24 ? f.hour : (f.hour % 12 == 0 ? 12 : f.hour % 12);
  std::string text = Two(hour);
  if (parts >= 2) text += separator + Two(f.minute);
  if (parts >= 3) text += separator + Two(f.second);
  if (hundredths) text += FieldText(intl.DecimalString) + Two(f.hundredth);
  if (day24) return text;
  // Uses the hour of the value, as the folded one no longer tells morning from afternoon.
  const std::string half = f.hour < 12 ? FieldText(intl.AMString) : FieldText(intl.PMString);
  return (intl.Flags & INTL_TIME_AMPM_PREFIX) ? half + " " + text : text + " " + half;
}

// ---- by time format record

std::string FormatDate(const INTLFORMAT& intl, const TFMT& format, const TimeFields& f) {
  // TDFMT_FULL4 and the forms numbered above it take four digits whatever the settings say; below
  // it the settings' flag decides. The digits are settled here because the next lines fold the
  // FULL4 forms into their plain ones.
  const bool four = format.Date >= TDFMT_FULL4 || (intl.Flags & INTL_DATE_4DIGIT_YEAR);
  uint8_t kind = format.Date;
  if (kind == TDFMT_FULL4) kind = TDFMT_FULL;
  if (kind == TDFMT_CPARTIAL4) kind = TDFMT_CPARTIAL;
  if (kind == TDFMT_DPARTIAL4) kind = TDFMT_DPARTIAL;
  std::string wanted = "YMD";
  // TDFMT_CPARTIAL drops the year only for dates of the current year; others keep all three parts.
  if (kind == TDFMT_PARTIAL || (kind == TDFMT_CPARTIAL && f.year == Today().year)) wanted = "MD";
  if (kind == TDFMT_DPARTIAL) wanted = "YM";
  std::vector<std::string> parts;
  // The settings give the sequence and wanted gives the choice, so "MD" under a day-first setting
  // comes out as day, then month.
  for (char part : Order(intl.Flags)) {
    if (wanted.find(part) == std::string::npos) continue;
    parts.push_back(part == 'Y' ? Year(f.year, four) : Two(part == 'M' ? f.month : f.day));
  }
  const std::string separator = FieldText(intl.DateString);
  return JoinParts(parts, separator, separator);
}

std::string FormatByRecord(const INTLFORMAT& intl, const TFMT& format, const Shown& shown) {
  const TimeFields& f = shown.fields;
  const int clock_parts = format.Time == TTFMT_HOUR ? 1 : format.Time == TTFMT_PARTIAL ? 2 : 3;
  const std::string time = Clock(intl, f, clock_parts, false, FieldText(intl.TimeString));
  // Must come before the date is formatted, since a lone time has no date to show; the structure
  // asked for is passed over.
  if (f.time_only) return time;
  std::string date = FormatDate(intl, format, f);
  if (format.Structure == TSFMT_CDATETIME) {
    const std::string word = RelativeDay(intl, DaysFromToday(f));
    // The word replaces the date alone; the time and the zone label still follow it.
    if (!word.empty()) date = word;
  }
  if (f.date_only) return date;
  switch (format.Structure) {
    case TSFMT_DATE: return date + shown.zone;
    case TSFMT_TIME: return time + shown.zone;
    default: return date + " " + time + shown.zone;
  }
}

// ---- by the formatter's record

bool FourDigits(const DTFORMAT& format, const INTLFORMAT& intl, int year) {
  // The format's own year setting beats its specials, and those beat the settings. By the century
  // rule, with today in 2024, 1999 shows four digits and 2010 two, even if the settings ask for
  // four.
  if (format.YearFormat == 1) return false;
  if (format.YearFormat >= 2) return true;
  if (format.DateSpecials & DT_SPECIAL_4DIGIT_YEAR) return true;
  if (format.DateSpecials & DT_SPECIAL_4DIGIT_CENTURY) return year / 100 != Today().year / 100;
  return intl.Flags & INTL_DATE_4DIGIT_YEAR;
}

std::string Weekday(const DTFORMAT& format, int weekday) {
  // Weekdays run from 1 for Sunday: 1 gives (1 + 6) % 7 = 0, the first name, and 7 gives 6,
  // Saturday.
  const std::string full = kDays[(weekday + 6) % 7];
  switch (format.DayOfWeek) {
    case 2: return full;
    case 3: return "(" + full.substr(0, 3) + ")";
    case 4: return "(" + full + ")";
    default: return full.substr(0, 3);
  }
}

std::string Month(const DTFORMAT& format, int month) {
  switch (format.MonthFormat) {
    case 1: return std::to_string(month);
    // The names need a month from 1 to 12, as the array is read without a check.
    case 3: return std::string(kMonths[month - 1]).substr(0, 3);
    case 4: return kMonths[month - 1];
    default: return Two(month);
  }
}

std::string Separator(const char* given, const std::string& otherwise) {
  // Null and empty both mean "not given", so a format cannot ask for parts with nothing between
  // them.
  return given && *given ? std::string(given) : otherwise;
}

std::string FormatDateByFormatter(const INTLFORMAT& intl, const DTFORMAT& format, const TimeFields& f) {
  if ((format.DateSpecials & DT_SPECIAL_TODAY)) {
    const std::string word = RelativeDay(intl, DaysFromToday(f));
    // The word stands for the whole date, so the weekday and the separators are left out too.
    if (!word.empty()) return word;
  }
  // DateDisplay is the index: 3 shows weekday, month and day. W marks the weekday, and values of
  // 10 and up show the full date without it.
  static const char* const kShows[] = {"", "WMDY", "YM", "WMD", "W", "M", "MD", "MDY", "D", "Y"};
  std::string wanted = format.DateDisplay < 10 ? kShows[format.DateDisplay] : "MDY";
  // "MDY" becomes "MD" for a date of this year, but a year asked for alone stays, or nothing would
  // be left to show.
  if ((format.DateSpecials & DT_SPECIAL_HIDE_THIS_YEAR) && f.year == Today().year &&
      wanted.find('Y') != std::string::npos && wanted != "Y")
    wanted.erase(wanted.find('Y'), 1);
  std::vector<std::string> parts;
  // Order gives only Y, M and D, so the weekday is not met here and is put in front further down.
  for (char part : Order(intl.Flags)) {
    if (wanted.find(part) == std::string::npos) continue;
    if (part == 'Y') parts.push_back(Year(f.year, FourDigits(format, intl, f.year)));
    if (part == 'M') parts.push_back(Month(format, f.month));
    if (part == 'D') parts.push_back(format.DayFormat == 1 ? std::to_string(f.day) : Two(f.day));
  }
  const std::string date_separator = FieldText(intl.DateString);
  std::string date = JoinParts(parts, Separator(format.DateSeparator1, date_separator),
                               Separator(format.DateSeparator2, date_separator));
  if (wanted.find('W') == std::string::npos) return date;
  const std::string weekday = Weekday(format, f.weekday);
  // With the weekday alone asked for, no separator trails behind it.
  return date.empty() ? weekday : weekday + Separator(format.DateSeparator3, " ") + date;
}

std::string FormatByFormatter(const INTLFORMAT& intl, const DTFORMAT& format, const Shown& shown) {
  const TimeFields& f = shown.fields;
  std::string date, time;
  // A part is shown only when the format asks for it and the value has it, so a lone time under a
  // format for dates alone gives an empty text.
  if (format.DateDisplay && !f.time_only) date = FormatDateByFormatter(intl, format, f);
  if (format.TimeDisplay && !f.date_only) {
    // TimeDisplay 1 to 3 is the number of clock parts; from 4 on all three are shown with
    // hundredths.
    const int parts = format.TimeDisplay >= 3 ? 3 : format.TimeDisplay;
    time = Clock(intl, f, parts, format.TimeDisplay >= 4, Separator(format.TimeSeparator, FieldText(intl.TimeString)));
  }
  std::string text = date;
  if (!date.empty() && !time.empty()) text += " ";
  text += time;
  if (!text.empty() && !f.date_only && !f.time_only) text += shown.zone;
  return text;
}

// Carries no settings: a formatter is only a handle to check, and the format comes with each call.
struct Formatter {};

detail::SmallHandleTable<Formatter>& Formatters() {
  // Built on the first call, which the language makes safe between threads, and shared by the
  // whole process.
  static detail::SmallHandleTable<Formatter> table;
  return table;
}

// The result refers to the caller's settings or to holder, so holder must live as long as the
// result is used.
const INTLFORMAT& SettingsOr(const INTLFORMAT* intl, INTLFORMAT* holder) {
  if (intl) return *intl;
  IntlGetSettings(holder);
  return *holder;
}

}  // namespace

[[nodiscard]] STATUS TimeToTextFormatted(const INTLFORMAT* intl, const TFMT* format, const TIMEDATE* td,
                           char* text, uint16_t size, uint16_t* length) {
  if (length) *length = 0;
  if (text == nullptr || size == 0 || td == nullptr) return ERR_BAD_ARGUMENT;
  // Ends the text before the value is converted, so a value that fails leaves an empty text rather
  // than old bytes.
  text[0] = '\0';
  // Stands in for a null format: full date and time, in the local zone and without a label.
  const TFMT standard{TDFMT_FULL, TTFMT_FULL, TZFMT_NEVER, TSFMT_DATETIME};
  const TFMT& f = format ? *format : standard;
  Shown shown;
  if (!Show(*td, f.Zone, &shown)) return ERR_BAD_ARGUMENT;
  INTLFORMAT holder;
  return CopyText(FormatByRecord(SettingsOr(intl, &holder), f, shown), text, size, length);
}

[[nodiscard]] STATUS TimeRangeToTextFormatted(const INTLFORMAT* intl, const TFMT* format,
                                const TIMEDATE_PAIR* range, char* text, uint16_t size,
                                uint16_t* length) {
  if (length) *length = 0;
  if (text == nullptr || size == 0 || range == nullptr) return ERR_BAD_ARGUMENT;
  text[0] = '\0';
  char lower[128], upper[128];
  STATUS status = TimeToTextFormatted(intl, format, &range->Lower, lower, sizeof lower, nullptr);
  // The second end is formatted only when the first succeeded, and a failure of either is returned
  // with the caller's text still empty. Truncation counts as one, so an end that does not fit its
  // 128 bytes ends the call.
  if (status == NOERROR) status = TimeToTextFormatted(intl, format, &range->Upper, upper, sizeof upper, nullptr);
  if (status != NOERROR) return status;
  return CopyText(std::string(lower) + " - " + upper, text, size, length);
}

[[nodiscard]] STATUS DateTimeFormatterCreate(HDTFORMATTER* formatter) {
  if (formatter == nullptr) return ERR_BAD_ARGUMENT;
  *formatter = Formatters().Add(std::make_unique<Formatter>());
  return *formatter ? NOERROR : ERR_NO_MEMORY;
}

STATUS DateTimeFormatterFree(HDTFORMATTER formatter) {
  return Formatters().Remove(formatter) ? NOERROR : ERR_INVALID_HANDLE;
}

[[nodiscard]] STATUS DateTimeFormat(HDTFORMATTER formatter, const INTLFORMAT* intl, const DTFORMAT* format,
                      const TIMEDATE* td, char* text, uint16_t size, uint16_t* length) {
  if (length) *length = 0;
  // The handle is checked first, so a bad one is reported before the other arguments are looked
  // at, and text is left untouched.
  if (Formatters().Get(formatter) == nullptr) return ERR_INVALID_HANDLE;
  // A format that shows neither date nor time counts as none given; the null passed on selects the
  // standard format, and that function checks the other arguments itself.
  if (format == nullptr || (format->DateDisplay == 0 && format->TimeDisplay == 0))
    return TimeToTextFormatted(intl, nullptr, td, text, size, length);
  if (text == nullptr || size == 0 || td == nullptr) return ERR_BAD_ARGUMENT;
  text[0] = '\0';
  Shown shown;
  if (!Show(*td, format->Zone, &shown)) return ERR_BAD_ARGUMENT;
  INTLFORMAT holder;
  return CopyText(FormatByFormatter(SettingsOr(intl, &holder), *format, shown), text, size, length);
}

}  // namespace plat
