// Dates as ISO 8601 and RFC 822 text.
#include "session/dates.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/timedate.h"

namespace {

// Counts the terminating NUL. The callers pass no buffer size, so each write is bounded by this
// number alone and a smaller buffer would be overrun.
constexpr size_t kTextRoom = 40;

bool HasTimeOfDay(const plat::TIMEDATE* td) { return td->Innards[0] != plat::TIME_ANYTIME; }

// The zone offset east of UTC in minutes, daylight saving included. Hours up
// to 14 are kept as they are (zones east of +12 and west of -11 exist).
int OffsetMinutes(const plat::TimeFields& f) { return f.zone_minutes + (f.dst ? 60 : 0); }

// "+hh:mm" (with_colon) or "+hhmm".
int FormatOffset(char* out, size_t room, const plat::TimeFields& f, bool with_colon) {
  // The sign is taken from the total and the digits from its magnitude, so a minus never lands in
  // the minutes: -210 gives "-03:30" or "-0330".
  const int offset = OffsetMinutes(f);
  const int magnitude = std::abs(offset);
  return std::snprintf(out, room, with_colon ? "%c%02d:%02d" : "%c%02d%02d",
                       offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
}

bool FieldsInUTC(const plat::TIMEDATE* td, plat::TimeFields* f) {
  plat::TIMEDATE utc;
  return plat::TimeToZone(td, 0, false, &utc) == 0 && plat::TimeToFields(&utc, f) == 0;
}

int FormatDateOnly(char* text, uint16_t style, const plat::TimeFields& f) {
  const bool hyphens = style == 0 || style == 2 || style == 4 || style == 7;
  return std::snprintf(text, kTextRoom, hyphens ? "%4d-%02d-%02d" : "%4d%02d%02d", f.year,
                       f.month, f.day);
}

int FormatWithTime(char* text, uint16_t style, const plat::TimeFields& f) {
  // Indexed by style, so 99 has to be handled before this call. Formats with fewer fields ignore
  // the surplus arguments, as styles 2 and 3 do with the time.
  static const char* const kFormats[8] = {
      "%4d-%02d-%02dT%02d:%02d:%02d.%02d", "%4d%02d%02dT%02d%02d%02d",
      "%4d-%02d-%02d",                     "%4d%02d%02d",
      "%4d-%02d-%02dT%02d:%02d:%02d.%02d", "%4d%02d%02dT%02d%02d%02d",
      "%4d%02d%02dT%02d%02d%02d",          "%4d-%02d-%02dT%02d:%02d:%02d"};
  int n = std::snprintf(text, kTextRoom, kFormats[style], f.year, f.month, f.day, f.hour,
                        f.minute, f.second, f.hundredth);
  // A cut text returns here, which keeps kTextRoom - n above zero for the suffixes below.
  if (n < 0 || size_t(n) >= kTextRoom) return n;
  if (style == 0 || style == 1) return n + FormatOffset(text + n, kTextRoom - n, f, style == 0);
  if (style == 4 || style == 5 || style == 7) return n + std::snprintf(text + n, kTextRoom - n, "Z");
  return n;
}

}  // namespace

int FormatISODateTime(const plat::TIMEDATE* td, char* text, uint16_t* length, uint16_t style) {
  if (!td || !text || !length || (style > 7 && style != kISODateRFC822)) return 0;
  if (style == kISODateRFC822) {
    const int ok = FormatRFC822Date(td, text);
    *length = ok ? uint16_t(std::strlen(text)) : 0;
    return ok && *length ? 1 : 0;
  }
  plat::TimeFields f;
  if (plat::TimeToFields(td, &f) != 0) return 0;
  const bool in_utc = style == 4 || style == 5 || style == 7;
  int n;
  // A date alone is not moved to UTC and gets no suffix: style 4 then gives "2026-03-01", without
  // a "Z".
  if (!HasTimeOfDay(td)) {
    n = FormatDateOnly(text, style, f);
  } else {
    // The fields are replaced as a whole because the day can change too: 00:30 on 1 March 2026 at
    // +01:00 becomes 23:30 on 28 February.
    if (in_utc && !FieldsInUTC(td, &f)) return 0;
    n = FormatWithTime(text, style, f);
  }
  if (n <= 0 || size_t(n) >= kTextRoom) {
    text[0] = '\0';
    return 0;
  }
  *length = uint16_t(n);
  return 1;
}

int FormatRFC822Date(const plat::TIMEDATE* td, char* text) {
  static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  if (!text) return 0;
  text[0] = '\0';
  plat::TimeFields f;
  if (!td || plat::TimeToFields(td, &f) != 0) return 0;
  // This form has no date-only variant, so noon stands in for the time; a reader whose zone
  // differs by less than twelve hours still sees the same day.
  if (!HasTimeOfDay(td)) {
    f.hour = 12;
    f.minute = 0;
    f.second = 0;
  }
  const char* day = f.weekday >= 1 && f.weekday <= 7 ? kDays[f.weekday - 1] : "???";
  const char* month = f.month >= 1 && f.month <= 12 ? kMonths[f.month - 1] : "???";
  int n = std::snprintf(text, kTextRoom, "%s, %2d %s %4d %02d:%02d:%02d ", day, f.day, month,
                        f.year, f.hour, f.minute, f.second);
  if (n < 0 || size_t(n) >= kTextRoom) {
    text[0] = '\0';
    return 0;
  }
  FormatOffset(text + n, kTextRoom - n, f, false);
  return 1;
}
