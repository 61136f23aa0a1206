// @Text with format codes. The codes are letters with a digit, in any order
// and without regard to case; numbers and time-dates read their own:
//   time-dates  D0 year, month, day   D1 as D0, the year left out in the
//               current year         D2 month and day   D3 year and month
//               T0 hours, minutes, seconds   T1 hours and minutes
//               Z0 in the local zone, no zone shown   Z1 the zone shown when
//               it is not the local one   Z2 the zone always shown
//               S0 date   S1 time   S2 date and time   S3 date and time,
//               "Today", "Yesterday" or "Tomorrow" for the date
//   numbers     G general   F fixed   S scientific   C currency ("$")
//               0-15 decimal places   "," thousands   "%" percent
//               "(" negative numbers in parentheses
// Missing codes: D0 T0 Z0 S2, and G. Dates keep the platform's order
// (2026-12-12 16:46:12); other characters are passed over.
#include <cmath>
#include <cstdio>

#include "platform/formula_fn_util.h"
#include "platform/timedate.h"

namespace plat::formula {
namespace {

struct TimeFormat {
  int date = 0, time = 0, zone = 0, show = 2;
};

struct NumberFormat {
  char style = 'G';
  int decimals = -1;  // not given
  bool thousands = false, percent = false, parentheses = false;
};

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

TimeFormat ReadTimeFormat(std::string_view codes) {
  TimeFormat f;
  for (size_t i = 0; i + 1 < codes.size(); ++i) {
    const char code = Upper(codes[i]);
    const char digit = codes[i + 1];
    if (!IsDigit(digit)) continue;
    const int n = digit - '0';
    if (code == 'D' && n <= 3) f.date = n;
    if (code == 'T' && n <= 1) f.time = n;
    if (code == 'Z' && n <= 2) f.zone = n;
    if (code == 'S' && n <= 3) f.show = n;
  }
  return f;
}

NumberFormat ReadNumberFormat(std::string_view codes) {
  NumberFormat f;
  for (size_t i = 0; i < codes.size(); ++i) {
    const char c = Upper(codes[i]);
    if (c == 'G' || c == 'F' || c == 'S' || c == 'C') {
      f.style = c;
    } else if (c == ',') {
      f.thousands = true;
    } else if (c == '%') {
      f.percent = true;
    } else if (c == '(') {
      f.parentheses = true;
    } else if (IsDigit(c)) {
      int n = c - '0';
      if (i + 1 < codes.size() && IsDigit(codes[i + 1]) && n * 10 + (codes[i + 1] - '0') <= 15)
        n = n * 10 + (codes[++i] - '0');
      f.decimals = n;
    }
  }
  return f;
}

std::string Printf(const char* format, int precision, double d) {
  const int n = std::snprintf(nullptr, 0, format, precision, d);
  if (n <= 0) return "";
  std::string out(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, precision, d);
  out.resize(static_cast<size_t>(n));
  return out;
}

// "1234567.5" -> "1,234,567.5"
std::string Punctuate(const std::string& digits) {
  size_t end = digits.find_first_not_of("0123456789");
  if (end == std::string::npos) end = digits.size();
  std::string out;
  for (size_t i = 0; i < end; ++i) {
    if (i > 0 && (end - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out + digits.substr(end);
}

// Up to `decimals` places, trailing zeros dropped.
std::string General(double magnitude, int decimals) {
  if (decimals < 0) return NumberToText(magnitude);
  std::string s = Printf("%.*f", decimals, magnitude);
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  return s;
}

std::string FormatNumber(double d, const NumberFormat& f) {
  if (f.percent) d *= 100;
  const bool negative = d < 0;
  const double magnitude = std::fabs(d);
  const int decimals = f.decimals < 0 && f.style != 'G' ? 2 : f.decimals;
  std::string body;
  switch (f.style) {
    case 'F':
    case 'C': body = Printf("%.*f", decimals, magnitude); break;
    case 'S': body = Printf("%.*E", decimals, magnitude); break;
    default: body = General(magnitude, decimals);
  }
  if (f.thousands && f.style != 'S') body = Punctuate(body);
  if (f.style == 'C') body = "$" + body;
  if (f.percent) body += "%";
  if (!negative) return body;
  return f.parentheses ? "(" + body + ")" : "-" + body;
}

std::string ZoneText(const TimeFields& f) {
  const int offset = f.zone_minutes + (f.dst ? 60 : 0);
  const int magnitude = offset < 0 ? -offset : offset;
  char buf[16];
  std::snprintf(buf, sizeof buf, " %c%02d:%02d", offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
  return buf;
}

// "Today", "Yesterday", "Tomorrow", or "" for another day.
std::string NearDay(const TimeFields& f) {
  TIMEDATE now;
  TimeNow(&now);
  for (int shift = -1; shift <= 1; ++shift) {
    TIMEDATE day = now;
    TimeFields d;
    if (TimeAdjust(&day, 0, 0, 0, shift, 0, 0) != 0 || TimeToFields(&day, &d) != 0) continue;
    if (d.year == f.year && d.month == f.month && d.day == f.day)
      return shift < 0 ? "Yesterday" : shift == 0 ? "Today" : "Tomorrow";
  }
  return "";
}

std::string DateText(const TimeFields& f, const TimeFormat& format) {
  char buf[32];
  switch (format.date) {
    case 1: {
      TIMEDATE now;
      TimeFields today;
      TimeNow(&now);
      if (TimeToFields(&now, &today) == 0 && today.year == f.year) {
        std::snprintf(buf, sizeof buf, "%02d-%02d", f.month, f.day);
        return buf;
      }
      break;
    }
    case 2: std::snprintf(buf, sizeof buf, "%02d-%02d", f.month, f.day); return buf;
    case 3: std::snprintf(buf, sizeof buf, "%04d-%02d", f.year, f.month); return buf;
    default: break;
  }
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", f.year, f.month, f.day);
  return buf;
}

std::string TimeOfDayText(const TimeFields& f, const TimeFormat& format) {
  char buf[32];
  if (format.time == 1) {
    std::snprintf(buf, sizeof buf, "%02d:%02d", f.hour, f.minute);
  } else {
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", f.hour, f.minute, f.second);
  }
  return buf;
}

std::string FormatTime(TIMEDATE td, const TimeFormat& format) {
  TimeFields f;
  if (TimeToFields(&td, &f) != 0) return "";
  int local_zone = 0;
  bool local_dst = false;
  TimeLocalZone(&td, &local_zone, &local_dst);
  const bool is_local = f.zone_minutes + (f.dst ? 60 : 0) == local_zone + (local_dst ? 60 : 0);
  if (format.zone == 0 && !f.date_only && !f.time_only && !is_local) {
    TIMEDATE local;
    if (TimeToZone(&td, local_zone, local_dst, &local) == 0 && TimeToFields(&local, &f) != 0) return "";
  }
  const bool show_date = !f.time_only && format.show != 1;
  const bool show_time = !f.date_only && format.show != 0;
  std::string out;
  if (show_date) {
    const std::string near = format.show == 3 ? NearDay(f) : "";
    out = near.empty() ? DateText(f, format) : near;
  }
  if (show_time) {
    if (!out.empty()) out.push_back(' ');
    out += TimeOfDayText(f, format);
    const bool zone_shown = format.zone == 2 || (format.zone == 1 && !is_local);
    if (zone_shown && !f.time_only) out += ZoneText(f);
  }
  return out;
}

}  // namespace

Value FormatAsText(const Value& v, std::string_view format) {
  std::vector<std::string> out;
  out.reserve(v.Count());
  switch (v.kind) {
    case Kind::Number: {
      const NumberFormat f = ReadNumberFormat(format);
      for (double d : v.numbers) out.push_back(FormatNumber(d, f));
      break;
    }
    case Kind::Time: {
      const TimeFormat f = ReadTimeFormat(format);
      for (const auto& td : v.times) out.push_back(FormatTime(td, f));
      break;
    }
    default: return v;
  }
  return Value::Texts(std::move(out));
}

}  // namespace plat::formula
