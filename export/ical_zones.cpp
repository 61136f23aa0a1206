// Time zones of iCalendar entries: the note's "StartTimeZone" text ("Z=",
// "DO=", "DL=" and the zone's name, fields separated by "$") turned into the
// STANDARD and DAYLIGHT parts of a VTIMEZONE block.
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "export/ical.h"
#include "export/ical_text.h"
#include "platform/item.h"
#include "session/session.h"

namespace {

constexpr uint16_t kZoneTextSize = 201;  // the item is read up to 200 characters
constexpr uint16_t kRewrittenSize = 255;
constexpr int kOffsetHoursMax = 23;

bool ReadZoneText(plat::NOTEHANDLE note, char* text) {
  text[0] = 0;
  plat::ItemGetText(note, "StartTimeZone", text, kZoneTextSize);
  return std::strchr(text, '=') != nullptr;
}

// The fields as option words: each "=" becomes `="`, each "$" `" `, so that
// every value stands in double quotes; a double quote ends the text.
void RewriteAsOptions(const char* text, char* out) {
  size_t n = 0;
  auto put = [&](char c) {
    if (n + 1 < kRewrittenSize) out[n++] = c;
  };
  for (size_t i = 0; text[i] && i < kRewrittenSize - 1 && text[i] != '"'; ++i) {
    if (text[i] == '=') {
      put('=');
      put('"');
    } else if (text[i] == '$') {
      put('"');
      put(' ');
    } else {
      put(text[i]);
    }
  }
  out[n] = 0;
}

// Numbers of the text held to a range no field of a zone passes, so that
// no arithmetic on them can overflow.
int Bounded(long number) { return static_cast<int>(number < -99 ? -99 : number > 99 ? 99 : number); }

struct zone_rule {
  int month;
  int week;
  int weekday;
};

const char* WeekdayCode(int weekday) {
  static const char* const kCodes[] = {"SU", "MO", "TU", "WE", "TH", "FR", "SA"};
  return weekday >= 1 && weekday <= 7 ? kCodes[weekday - 1] : "SU";
}

constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A change from its month, week and weekday as the text gives them. A
// number that no month, week or weekday has counts as not given: the month
// falls back as a missing one does, the week and the weekday are 0.
zone_rule RuleOf(const int* numbers, int fallback_month) {
  const int month = numbers[0] >= 1 && numbers[0] <= 12 ? numbers[0] : fallback_month;
  const int week = numbers[1] >= -5 && numbers[1] <= 5 ? numbers[1] : 0;
  const int weekday = numbers[2] >= 0 && numbers[2] <= 7 ? numbers[2] : 0;
  return zone_rule{month, week, weekday};
}

// The change's first day in 1950 (a year that began on a Sunday): the first
// such weekday of the month, moved on by whole weeks for a positive week;
// a week the month does not have in 1950 starts on its last such weekday.
int RuleDay(const zone_rule& r) {
  assert(r.month >= 1 && r.month <= 12);
  int before = 0;
  for (int m = 1; m < r.month; ++m) before += kDaysIn[m - 1];
  const int rest = before % 7;
  int day = rest < r.weekday ? r.weekday - rest : r.weekday + 7 - rest;
  if (r.week > 0) day += (r.week - 1) * 7;
  while (day > kDaysIn[r.month - 1]) day -= 7;
  return day;
}

void Offset(char* text, size_t size, int hours) {
  std::snprintf(text, size, "%c%02d00", hours < 0 ? '-' : '+', hours < 0 ? -hours : hours);
}

// One part's lines: its start, its yearly rule (none for a zone without
// daylight saving time, which has no change to repeat) and its offsets,
// which every part carries. A week of 0 starts on the first such weekday,
// and its rule says so.
void WritePart(char* out, size_t size, const zone_rule& r, bool rule, int from, int to) {
  int n = std::snprintf(out, size, "DTSTART:%4d%02d%02dT%02d%02d%02d\n", 1950, r.month, RuleDay(r), 2, 0, 0);
  if (rule)
    n += std::snprintf(out + n, size - n, "RRULE:FREQ=YEARLY;BYMINUTE=0;BYHOUR=2;BYDAY=%d%s;BYMONTH=%d\n",
                       r.week ? r.week : 1, WeekdayCode(r.weekday), r.month);
  char a[16], b[16];
  Offset(a, sizeof a, from);
  Offset(b, sizeof b, to);
  std::snprintf(out + n, size - n, "TZOFFSETFROM:%s\nTZOFFSETTO:%s\n", a, b);
}

}  // namespace

bool ReadTimeZoneName(plat::NOTEHANDLE note, char* name) {
  char text[kZoneTextSize];
  name[0] = 0;
  if (!ReadZoneText(note, text)) return false;
  std::snprintf(name, sizeof(timezone_ics_info::zone_name), "%s", std::strrchr(text, '=') + 1);
  return true;
}

timezone_ics_info* BuildTimeZoneEntry(RAZAviZiredod* session, plat::NOTEHANDLE note) {
  char text[kZoneTextSize];
  if (!ReadZoneText(note, text)) return nullptr;
  return BuildTimeZoneFromText(session, text);
}

timezone_ics_info* BuildTimeZoneFromText(RAZAviZiredod* session, const char* zone_text) {
  const char* last = zone_text ? std::strrchr(zone_text, '=') : nullptr;
  if (!session || !last) return nullptr;
  char text[kZoneTextSize];
  std::snprintf(text, sizeof text, "%s", zone_text);
  auto* entry = static_cast<timezone_ics_info*>(TARNO_ALLOC(session, sizeof(timezone_ics_info), 1));
  if (!entry) return nullptr;
  // Names are kept and compared cut to the entry's 31 characters.
  std::snprintf(entry->zone_name, sizeof entry->zone_name, "%s", last + 1);
  char options[kRewrittenSize];
  RewriteAsOptions(text, options);
  char value[kOptionValueMax + 1] = {};
  int numbers[6] = {};
  if (GetOptionValue(options, "DL=", value) && value[0]) {
    char* at = value;
    for (int i = 0; i < 6 && *at; ++i) {
      char* end = nullptr;
      numbers[i] = Bounded(std::strtol(at, &end, 10));
      if (end == at) break;
      at = end;
    }
  }
  value[0] = 0;
  int zone = GetOptionValue(options, "Z=", value) ? -Bounded(std::strtol(value, nullptr, 10)) : 0;
  value[0] = 0;
  const bool daylight = GetOptionValue(options, "DO=", value) && value[0] == '1';
  // An offset is written with two digits of hours: a zone whose offsets
  // would not fit them counts as not given.
  if (std::abs(zone) > kOffsetHoursMax || (daylight && std::abs(zone + 1) > kOffsetHoursMax)) zone = 0;
  const zone_rule begin = RuleOf(numbers, 3);
  const zone_rule end = RuleOf(numbers + 3, 11);
  WritePart(entry->standard, sizeof entry->standard, end, daylight, daylight ? zone + 1 : zone, zone);
  if (daylight) WritePart(entry->daylight, sizeof entry->daylight, begin, true, zone, zone + 1);
  return entry;
}

timezone_ics_info* FindTimeZoneEntry(plat::NOTEHANDLE note, timezone_ics_info* list) {
  char name[sizeof(timezone_ics_info::zone_name)];
  if (!ReadTimeZoneName(note, name)) return nullptr;
  for (timezone_ics_info* entry = list; entry; entry = entry->next)
    if (std::strcmp(entry->zone_name, name) == 0) return entry;
  return nullptr;
}

timezone_ics_info* FreeICalNodeList(RAZAviZiredod* session, timezone_ics_info* list) {
  while (list) {
    timezone_ics_info* next = list->next;
    list->next = nullptr;
    TARNO_FREE(session, list);
    list = next;
  }
  return nullptr;
}

namespace {

// The part's lines with CR LF line ends.
void AppendPart(const char* name, const char* lines, char* out, uint32_t size) {
  if (!lines[0]) return;
  size_t n = std::strlen(out);
  n += std::snprintf(out + n, size - n, "BEGIN:%s\r\n", name);
  for (const char* at = lines; *at && n + 3 < size;) {
    const char* end = std::strchr(at, '\n');
    const size_t length = end ? static_cast<size_t>(end - at) : std::strlen(at);
    n += std::snprintf(out + n, size - n, "%.*s\r\n", static_cast<int>(length), at);
    at = end ? end + 1 : at + length;
  }
  if (n < size) std::snprintf(out + n, size - n, "END:%s\r\n", name);
}

}  // namespace

void AppendTimeZoneBlock(const timezone_ics_info* zone, char* out, uint32_t size) {
  size_t n = std::strlen(out);
  if (n >= size) return;
  // The name as the start's TZID parameter writes it: a document's text
  // neither ends the line nor differs from the parameter.
  const std::string name = ICalParameterText(zone->zone_name);
  std::snprintf(out + n, size - n, "BEGIN:VTIMEZONE\r\nTZID:%s\r\n", name.c_str());
  AppendPart("STANDARD", zone->standard, out, size);
  AppendPart("DAYLIGHT", zone->daylight, out, size);
  n = std::strlen(out);
  if (n < size) std::snprintf(out + n, size - n, "END:VTIMEZONE\r\n");
}
