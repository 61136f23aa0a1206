// Time-date functions and [bracketed] constants. Times made from parts are
// local times of the process's zone.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/formula_fn_util.h"
#include "platform/timedate.h"

namespace plat::formula {
namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// [Compose], [CN]: a word, not a time-date.
bool IsKeyword(const std::string& s) {
  if (s.empty() || !IsLetter(s[0])) return false;
  for (char c : s)
    if (!IsLetter(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

// "hh:mm" or "hh:mm:ss": a time without a date.
bool TimeOnly(const std::string& s, TIMEDATE* td) {
  int h = 0, m = 0, sec = 0;
  char tail = 0;
  const int n = std::sscanf(s.c_str(), "%d:%d:%d%c", &h, &m, &sec, &tail);
  if (n < 2 || n > 3 || h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59) return false;
  if (n == 2 && s.find(':') != s.rfind(':')) return false;
  TimeFields f;
  f.hour = h;
  f.minute = m;
  f.second = sec;
  f.time_only = true;
  return TimeFromFields(&f, td) == 0;
}

bool Fields(const TIMEDATE& td, TimeFields* f) { return TimeToFields(&td, f) == 0; }

Value Now(Evaluator&, std::vector<Value>&) {
  TIMEDATE td;
  TimeNow(&td);
  return Value::Time(td);
}

TIMEDATE DateOf(const TIMEDATE& td) {
  TimeFields f;
  if (!Fields(td, &f)) return td;
  f.date_only = true;
  f.time_only = false;
  TIMEDATE out = td;
  // fields out of range leave the zero time
  (void)TimeFromFields(&f, &out);
  return out;
}

Value Today(Evaluator&, std::vector<Value>&) {
  TIMEDATE td;
  TimeNow(&td);
  return Value::Time(DateOf(td));
}

// Calendar fields from numbers: year, month, day [, hour, minute, second];
// false when a part is not a whole number in its range (checked before any
// cast: the numbers may be huge or not numbers at all).
bool FieldsFromParts(const double* part, size_t count, TimeFields* f) {
  static constexpr double kLow[] = {1, 1, 1, 0, 0, 0};
  static constexpr double kHigh[] = {9999, 12, 31, 23, 59, 59};
  int v[6] = {0, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < count; ++i)
    if (!WholeInRange(part[i], kLow[i], kHigh[i], &v[i])) return false;
  f->year = v[0];
  f->month = v[1];
  f->day = v[2];
  f->hour = v[3];
  f->minute = v[4];
  f->second = v[5];
  return true;
}

// The first number of each argument.
bool Numbers(const std::vector<Value>& args, double* part, Value* error) {
  for (size_t i = 0; i < args.size(); ++i)
    if (!FirstNumber(args[i], &part[i], error)) return false;
  return true;
}

// A local time-date from year, month, day [, hour, minute, second].
Value FromParts(const char* function, const std::vector<Value>& args) {
  double part[6] = {0, 0, 0, 0, 0, 0};
  Value error;
  if (!Numbers(args, part, &error)) return error;
  TimeFields f;
  f.date_only = args.size() == 3;
  TIMEDATE td{};
  if (!FieldsFromParts(part, args.size(), &f) || TimeFromLocalFields(&f, &td) != 0)
    return ArgumentError(function, "the date is out of range");
  return Value::Time(td);
}

// Keeps the time of day of each entry (a time alone); entries without one
// give an error.
Value TimePart(const Value& v) {
  if (v.kind != Kind::Time) return TypeError(Kind::Time);
  std::vector<TIMEDATE> out;
  for (const auto& td : v.times) {
    TimeFields f;
    if (!Fields(td, &f) || f.date_only) return ArgumentError("@Time", "the value holds no time");
    f.time_only = true;
    TIMEDATE t{};
    if (TimeFromFields(&f, &t) != 0) return ArgumentError("@Time", "the value holds no time");
    out.push_back(t);
  }
  return Value::Times(std::move(out));
}

// @Date(time) or @Date(year; month; day [; hour; minute; second])
Value Date(Evaluator&, std::vector<Value>& args) {
  if (args.size() == 1) {
    if (args[0].kind != Kind::Time) return TypeError(Kind::Time);
    std::vector<TIMEDATE> out;
    for (const auto& td : args[0].times) out.push_back(DateOf(td));
    return Value::Times(std::move(out));
  }
  if (args.size() != 3 && args.size() != 6) return ArgumentError("@Date", "give 1, 3 or 6 arguments");
  return FromParts("@Date", args);
}

// @Time(time), @Time(hour; minute; second) or @Time(year; month; day; hour;
// minute; second)
Value Time(Evaluator&, std::vector<Value>& args) {
  if (args.size() == 1) return TimePart(args[0]);
  if (args.size() == 6) return FromParts("@Time", args);
  if (args.size() != 3) return ArgumentError("@Time", "give 1, 3 or 6 arguments");
  double part[6] = {1, 1, 1, 0, 0, 0};
  Value error;
  if (!Numbers(args, part + 3, &error)) return error;
  TimeFields f;
  f.time_only = true;
  TIMEDATE td{};
  if (!FieldsFromParts(part, 6, &f) || TimeFromFields(&f, &td) != 0)
    return ArgumentError("@Time", "the time is out of range");
  return Value::Time(td);
}

// A zone in the form @GetCurrentTimeZone gives: "Z=5$DO=1$...", Z the hours
// west of Greenwich (quarter hours allowed); daylight saving is not applied.
bool ParseZone(const std::string& text, int* zone_minutes) {
  const size_t at = text.rfind("Z=", 0) == 0 ? 0 : text.find("$Z=");
  if (at == std::string::npos) return false;
  const char* start = text.c_str() + at + (at == 0 ? 2 : 3);
  char* end = nullptr;
  const double hours_west = std::strtod(start, &end);
  if (end == start || !(hours_west >= -14 && hours_west <= 12)) return false;
  const double minutes = -hours_west * 60;
  if (std::fmod(minutes, 15) != 0) return false;
  *zone_minutes = static_cast<int>(minutes);
  return true;
}

// @TimeMerge(date; time [; zone]): the date of the first and the time of day
// of the second, in the local zone or the zone given.
Value TimeMerge(Evaluator&, std::vector<Value>& args) {
  if (args[0].kind != Kind::Time || args[1].kind != Kind::Time) return TypeError(Kind::Time);
  TimeFields date, time;
  if (!Fields(args[0].times[0], &date) || date.time_only)
    return ArgumentError("@TimeMerge", "the first value holds no date");
  if (!Fields(args[1].times[0], &time) || time.date_only)
    return ArgumentError("@TimeMerge", "the second value holds no time");
  TimeFields f;
  f.year = date.year;
  f.month = date.month;
  f.day = date.day;
  f.hour = time.hour;
  f.minute = time.minute;
  f.second = time.second;
  f.hundredth = time.hundredth;
  TIMEDATE td{};
  if (args.size() > 2) {
    std::string zone;
    Value error;
    if (!FirstText(args[2], &zone, &error)) return error;
    if (!ParseZone(zone, &f.zone_minutes)) return ArgumentError("@TimeMerge", "the zone is not understood");
    if (TimeFromFields(&f, &td) != 0) return ArgumentError("@TimeMerge", "the time is out of range");
    return Value::Time(td);
  }
  if (TimeFromLocalFields(&f, &td) != 0) return ArgumentError("@TimeMerge", "the time is out of range");
  return Value::Time(td);
}

enum class Part { Year, Month, Day, Hour, Minute, Second };

template <Part part>
Value PartOf(Evaluator&, std::vector<Value>& args) {
  if (args[0].kind != Kind::Time) return TypeError(Kind::Time);
  std::vector<double> out;
  for (const auto& td : args[0].times) {
    TimeFields f;
    const bool ok = Fields(td, &f);
    const bool date_part = part == Part::Year || part == Part::Month || part == Part::Day;
    if (!ok || (date_part && f.time_only) || (!date_part && f.date_only)) {
      out.push_back(-1);
      continue;
    }
    const int v[] = {f.year, f.month, f.day, f.hour, f.minute, f.second};
    out.push_back(v[static_cast<int>(part)]);
  }
  return Value::Numbers(std::move(out));
}

// @Adjust(time; years; months; days; hours; minutes; seconds [; keyword])
Value Adjust(Evaluator&, std::vector<Value>& args) {
  if (args[0].kind != Kind::Time) return TypeError(Kind::Time);
  int by[6];
  for (size_t i = 0; i < 6; ++i) {
    double d;
    Value error;
    if (!FirstNumber(args[i + 1], &d, &error)) return error;
    if (!(std::fabs(d) < 1e7)) return ArgumentError("@Adjust", "an adjustment is out of range");
    by[i] = static_cast<int>(d);
  }
  std::vector<TIMEDATE> out;
  for (TIMEDATE td : args[0].times) {
    // a result out of range keeps the time given
    (void)TimeAdjust(&td, by[5], by[4], by[3], by[2], by[1], by[0]);
    out.push_back(td);
  }
  return Value::Times(std::move(out));
}

constexpr FunctionInfo kRows[] = {
    {"@Now", 0, 0, Now, nullptr, false},
    {"@Today", 0, 0, Today, nullptr, false},
    {"@Date", 1, 6, Date, nullptr, false},
    {"@Year", 1, 1, PartOf<Part::Year>, nullptr, false},
    {"@Month", 1, 1, PartOf<Part::Month>, nullptr, false},
    {"@Day", 1, 1, PartOf<Part::Day>, nullptr, false},
    {"@Hour", 1, 1, PartOf<Part::Hour>, nullptr, false},
    {"@Minute", 1, 1, PartOf<Part::Minute>, nullptr, false},
    {"@Second", 1, 1, PartOf<Part::Second>, nullptr, false},
    {"@Adjust", 7, 8, Adjust, nullptr, false},
    {"@Time", 1, 6, Time, nullptr, false},
    {"@TimeMerge", 2, 3, TimeMerge, nullptr, false},
};

}  // namespace

namespace {

bool OneTime(const std::string& text, TIMEDATE* td) {
  if (text.size() <= 0xFFFF && TimeFromText(text.c_str(), static_cast<uint16_t>(text.size()), td) == 0)
    return true;
  return TimeOnly(text, td);
}

std::string Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// "a - b": a range of two time-dates, read as its two bounds. Dates hold
// "-" too, so each "-" is tried until both sides read as times.
bool TimeRange(const std::string& text, TIMEDATE* lower, TIMEDATE* upper) {
  for (size_t at = text.find('-'); at != std::string::npos; at = text.find('-', at + 1)) {
    const std::string left = Trimmed(std::string_view(text).substr(0, at));
    const std::string right = Trimmed(std::string_view(text).substr(at + 1));
    if (!left.empty() && !right.empty() && OneTime(left, lower) && OneTime(right, upper)) return true;
  }
  return false;
}

}  // namespace

Value BracketValue(const std::string& text) {
  if (IsKeyword(text)) return Value::Text(text);
  TIMEDATE td, upper;
  if (OneTime(text, &td)) return Value::Time(td);
  if (TimeRange(text, &td, &upper)) return Value::Times({td, upper});
  return Value::Error("Invalid time-date constant [" + text + "]");
}

std::span<const FunctionInfo> TimeFunctions() { return kRows; }

}  // namespace plat::formula
