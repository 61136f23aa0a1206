// Time-date functions and [bracketed] constants. Times made from parts are
// local times of the process's zone.
#include <cmath>
#include <cstdio>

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
  TimeFromFields(&f, &out);
  return out;
}

Value Today(Evaluator&, std::vector<Value>&) {
  TIMEDATE td;
  TimeNow(&td);
  return Value::Time(DateOf(td));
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
  double part[6] = {0, 0, 0, 0, 0, 0};
  Value error;
  for (size_t i = 0; i < args.size(); ++i)
    if (!FirstNumber(args[i], &part[i], &error)) return error;
  TimeFields f;
  f.year = static_cast<int>(part[0]);
  f.month = static_cast<int>(part[1]);
  f.day = static_cast<int>(part[2]);
  f.hour = static_cast<int>(part[3]);
  f.minute = static_cast<int>(part[4]);
  f.second = static_cast<int>(part[5]);
  f.date_only = args.size() == 3;
  if (f.year < 1 || f.year > 9999 || f.month < 1 || f.month > 12 || f.day < 1 || f.day > 31 ||
      f.hour < 0 || f.hour > 23 || f.minute < 0 || f.minute > 59 || f.second < 0 || f.second > 59)
    return ArgumentError("@Date", "the date is out of range");
  TIMEDATE td{};
  if (TimeFromLocalFields(&f, &td) != 0) return ArgumentError("@Date", "the date is out of range");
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
    TimeAdjust(&td, by[5], by[4], by[3], by[2], by[1], by[0]);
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
};

}  // namespace

Value BracketValue(const std::string& text) {
  if (IsKeyword(text)) return Value::Text(text);
  TIMEDATE td;
  if (text.size() <= 0xFFFF && TimeFromText(text.c_str(), static_cast<uint16_t>(text.size()), &td) == 0)
    return Value::Time(td);
  if (TimeOnly(text, &td)) return Value::Time(td);
  return Value::Error("Invalid time-date constant [" + text + "]");
}

std::span<const FunctionInfo> TimeFunctions() { return kRows; }

}  // namespace plat::formula
