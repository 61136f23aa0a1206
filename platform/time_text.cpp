// Time stamps as text: "YYYY-MM-DD hh:mm:ss[.cc] +hh:mm" out; that form, ISO
// 8601 and "MM/DD/YYYY [hh:mm[:ss] [AM|PM]]" in.
#include <cstdio>
#include <cstring>

#include "platform/status.h"
#include "platform/time_calendar.h"
#include "platform/timedate.h"

namespace plat {
namespace {

// Returns what snprintf returns, the length the whole text needs even when the buffer is smaller;
// TimeToText relies on that to detect a cut.
int FormatFields(const TimeFields& f, char* out, size_t size) {
  char time_part[24] = "";
  if (!f.date_only) {
    // Hundredths are written when not 0, so 16:46:12 and 16:46:12.05 have different lengths.
    if (f.hundredth != 0) {
      std::snprintf(time_part, sizeof time_part, "%02d:%02d:%02d.%02d", f.hour, f.minute,
                    f.second, f.hundredth);
    } else {
      std::snprintf(time_part, sizeof time_part, "%02d:%02d:%02d", f.hour, f.minute, f.second);
    }
  }
  if (f.time_only) return std::snprintf(out, size, "%s", time_part);
  if (f.date_only) return std::snprintf(out, size, "%04d-%02d-%02d", f.year, f.month, f.day);
  const int offset = timecal::EffectiveOffset(f.zone_minutes, f.dst);
  // The sign is split off first, since / and % on a negative offset would both give negative
  // parts: -330 becomes '-', 330 / 60 = 5 and 330 % 60 = 30, so "-05:30".
  const int magnitude = offset < 0 ? -offset : offset;
  return std::snprintf(out, size, "%04d-%02d-%02d %s %c%02d:%02d", f.year, f.month, f.day,
                       time_part, offset < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
}

// A cursor over the text being read.
struct Reader {
  const char* p;
  const char* end;

  bool AtEnd() const { return p >= end; }
  // Gives '\0' past the end, so callers can test the next character without a bounds check of
  // their own.
  char Peek(size_t ahead = 0) const { return p + ahead < end ? p[ahead] : '\0'; }
  // c must not be '\0': Peek returns that at the end, and p would then step beyond end.
  bool Accept(char c) {
    if (Peek() != c) return false;
    ++p;
    return true;
  }
  void SkipBlanks() {
    while (!AtEnd() && (*p == ' ' || *p == '\t')) ++p;
  }
  size_t DigitsAhead() const {
    size_t n = 0;
    while (p + n < end && p[n] >= '0' && p[n] <= '9') ++n;
    return n;
  }
  // Reads between min and max digits (fewer than min fails).
  bool Number(size_t min, size_t max, int* value) {
    const size_t n = DigitsAhead();
    // The whole run of digits has to fit: with max 2, "123" fails rather than being read as 12 and
    // leaving 3. Neither p nor *value changes on failure.
    if (n < min || n > max) return false;
    int v = 0;
    for (size_t i = 0; i < n; ++i) v = v * 10 + (p[i] - '0');
    p += n;
    *value = v;
    return true;
  }
  // The input is folded to upper case but word is not, so word must be given in capitals. The
  // cursor moves on a full match only.
  bool AcceptWord(const char* word) {
    const size_t n = std::strlen(word);
    if (static_cast<size_t>(end - p) < n) return false;
    for (size_t i = 0; i < n; ++i) {
      char c = p[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c != word[i]) return false;
    }
    p += n;
    return true;
  }
};

bool ReadIsoDate(Reader* r, TimeFields* f) {
  if (r->DigitsAhead() == 8) {  // basic form YYYYMMDD
    int v = 0;
    if (!r->Number(8, 8, &v)) return false;
    // 20261212 splits into 20261212 / 10000 = 2026, 202612 % 100 = 12 and 20261212 % 100 = 12.
    // Ranges are not checked here; month 13 is turned down later by DateFieldsValid.
    f->year = v / 10000;
    f->month = v / 100 % 100;
    f->day = v % 100;
    return true;
  }
  return r->Number(4, 4, &f->year) && r->Accept('-') && r->Number(2, 2, &f->month) &&
         r->Accept('-') && r->Number(2, 2, &f->day);
}

bool ReadUsDate(Reader* r, TimeFields* f) {
  return r->Number(1, 2, &f->month) && r->Accept('/') && r->Number(1, 2, &f->day) &&
         r->Accept('/') && r->Number(4, 4, &f->year);
}

bool ReadFraction(Reader* r, TimeFields* f) {
  // A missing fraction is fine, but a mark with no digit after it fails.
  if (!r->Accept('.') && !r->Accept(',')) return true;
  const size_t n = r->DigitsAhead();
  if (n == 0) return false;
  // One digit counts as tenths, so ".5" gives 50. Digits past the second are skipped without
  // rounding: ".567" gives 56.
  f->hundredth = (r->p[0] - '0') * 10 + (n > 1 ? r->p[1] - '0' : 0);
  r->p += n;
  return true;
}

bool ReadClock(Reader* r, TimeFields* f) {
  f->second = 0;
  f->hundredth = 0;
  if (r->DigitsAhead() == 6 || r->DigitsAhead() == 4) {  // basic form hhmm[ss]
    const size_t n = r->DigitsAhead();
    int v = 0;
    // The result can be ignored because n was just measured, so the read cannot fail. 164612 gives
    // second 12, then 1646 gives hour 16 and minute 46.
    r->Number(n, n, &v);
    if (n == 6) {
      f->second = v % 100;
      v /= 100;
    }
    f->hour = v / 100;
    f->minute = v % 100;
    return ReadFraction(r, f);
  }
  if (!r->Number(1, 2, &f->hour) || !r->Accept(':') || !r->Number(2, 2, &f->minute)) {
    return false;
  }
  // Seconds may be left out, but once the second colon is there two digits must follow.
  if (r->Accept(':') && !r->Number(2, 2, &f->second)) return false;
  return ReadFraction(r, f);
}

// Optional AM / PM after the clock: hours 1..12 become 0..23.
bool ReadMeridiem(Reader* r, TimeFields* f) {
  const char* mark = r->p;
  r->SkipBlanks();
  const bool pm = r->AcceptWord("PM");
  const bool am = !pm && r->AcceptWord("AM");
  if (!am && !pm) {
    // Without a mark nothing is consumed, not even the blanks.
    r->p = mark;
    return true;
  }
  // A 24-hour value with a mark, such as "15:00 PM", is an error.
  if (f->hour < 1 || f->hour > 12) return false;
  // The remainder moves 12 to 0 before the half day is added: 12 AM gives 0, 12 PM gives 12, 3 PM
  // gives 15.
  f->hour = f->hour % 12 + (pm ? 12 : 0);
  return true;
}

// Optional zone: "Z", "+hh", "+hh:mm", "+hhmm". *present tells whether one was read.
bool ReadZone(Reader* r, TimeFields* f, bool* present) {
  const char* mark = r->p;
  r->SkipBlanks();
  *present = false;
  if (r->AcceptWord("Z") || r->AcceptWord("GMT") || r->AcceptWord("UTC")) {
    *present = true;
    f->zone_minutes = 0;
    // A signed offset may follow the word, so "GMT+2" goes on below and ends with 120 minutes
    // instead of 0.
    if (r->Peek() != '+' && r->Peek() != '-') return true;
  }
  const char sign = r->Peek();
  if (sign != '+' && sign != '-') {
    if (!*present) r->p = mark;
    return true;
  }
  ++r->p;
  int hours = 0, minutes = 0;
  if (r->DigitsAhead() == 4) {
    int v = 0;
    r->Number(4, 4, &v);
    hours = v / 100;
    minutes = v % 100;
  } else {
    if (!r->Number(1, 2, &hours)) return false;
    if (r->Accept(':') && !r->Number(2, 2, &minutes)) return false;
  }
  if (minutes > 59) return false;
  // Hours are not limited here. For a date with a time, TimeFromFields rejects an offset that
  // ZoneIsValid does not accept.
  const int offset = hours * 60 + minutes;
  f->zone_minutes = sign == '-' ? -offset : offset;
  // "+15:00" is 900 and becomes 840 with dst set, which has the same effective offset. Offsets up
  // to 840 stay as plain zones without dst, so text written from a daylight-saving stamp can read
  // back with another zone and flag but the same instant.
  if (f->zone_minutes > 840 && f->zone_minutes <= 900) {
    // Past +14:00 only a zone in daylight saving reaches (TimeToText writes it).
    f->zone_minutes -= 60;
    f->dst = true;
  }
  *present = true;
  return true;
}

// Tells a bare time from a date without moving the cursor: "9:05" is a clock, "9/05/2026" is not.
// The colon is required, so a time alone cannot use the hhmm form; "1646" is tried as a date and
// fails.
bool LooksLikeClock(const Reader& r) {
  const size_t n = r.DigitsAhead();
  return (n == 1 || n == 2) && r.Peek(n) == ':';
}

}  // namespace

[[nodiscard]] STATUS TimeToText(const TIMEDATE* td, char* buf, size_t size, uint16_t* len_out) {
  // Length and buffer are cleared before the conversion, so a bad time stamp leaves an empty
  // string and length 0.
  if (len_out != nullptr) *len_out = 0;
  if (buf == nullptr || size == 0) return ERR_BAD_ARGUMENT;
  buf[0] = '\0';
  TimeFields f;
  const STATUS status = TimeToFields(td, &f);
  if (status != NOERROR) return status;
  const int n = FormatFields(f, buf, size);
  if (n < 0) return ERR_BAD_ARGUMENT;
  // On a cut, the length is what fits before the terminator: 10 characters into size 8 report 7.
  const size_t written = static_cast<size_t>(n) < size ? static_cast<size_t>(n) : size - 1;
  if (len_out != nullptr) *len_out = static_cast<uint16_t>(written);
  return static_cast<size_t>(n) < size ? NOERROR : ERR_TRUNCATED;
}

[[nodiscard]] STATUS TimeFromText(const char* text, uint16_t len, TIMEDATE* td) {
  if (text == nullptr || td == nullptr) return ERR_BAD_ARGUMENT;
  // Reading stops at len bytes or at an earlier terminator, so text need not be terminated within
  // len.
  Reader r{text, text + strnlen(text, len)};
  TimeFields f;
  r.SkipBlanks();
  bool has_date = false;
  if (!LooksLikeClock(r)) {
    const size_t n = r.DigitsAhead();
    const bool us_form = (n == 1 || n == 2) && r.Peek(n) == '/';
    if (!(us_form ? ReadUsDate(&r, &f) : ReadIsoDate(&r, &f))) return ERR_BAD_ARGUMENT;
    has_date = true;
  }
  bool has_time = !has_date;
  if (has_date) {
    const char* mark = r.p;
    if (!r.Accept('T')) r.SkipBlanks();
    has_time = !r.AtEnd() && r.DigitsAhead() > 0;
    // Going back puts a 'T' with no digits after it in front of the end check, so "2026-12-12T"
    // fails while trailing blanks pass.
    if (!has_time) r.p = mark;
  }
  bool zone_given = false;
  if (has_time) {
    if (!ReadClock(&r, &f) || !ReadMeridiem(&r, &f) || !ReadZone(&r, &f, &zone_given)) {
      return ERR_BAD_ARGUMENT;
    }
  }
  r.SkipBlanks();
  // Text left over after the last part read makes the whole input invalid.
  if (!r.AtEnd()) return ERR_BAD_ARGUMENT;
  f.date_only = !has_time;
  f.time_only = !has_date;
  // A date without a zone, with or without a time, takes the process's zone. A time alone goes
  // straight to TimeFromFields, which ignores the zone fields for it.
  if (has_date && !zone_given) return TimeFromLocalFields(&f, td);
  return TimeFromFields(&f, td);
}

}  // namespace plat
