/*
 * Makes TIMEDATE values from Unix time, turns them into text and hands out random bits. The first
 * word of a TIMEDATE holds hundredths of a second since midnight GMT; the second holds a Julian
 * day number in its low 24 bits and the zone in its high byte. Stamps made here leave that byte
 * zero, which reads as GMT. The text side shifts the time by the zone and carries into the day
 * before it works out the date. The random generator is the only state kept between calls, under a
 * mutex.
 */
#include "platform/store_time.h"

#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>

#include <unistd.h>

namespace plat::store {
namespace {

constexpr uint32_t kNoTime = 0xFFFFFFFFu;  // Innards[0] of a date without time
constexpr uint32_t kNoDate = 0xFFFFFFFFu;  // Innards[1] of a time without date
constexpr uint32_t kJulianDayMask = 0x00FFFFFFu;
constexpr uint32_t kHundredthsPerDay = 24u * 60u * 60u * 100u;

struct CivilDate {
  int64_t year;
  unsigned month;
  unsigned day;
};

// Julian day number -> proleptic Gregorian date.
CivilDate CivilFromJulianDay(int64_t jd) {
  // b counts centuries, d years within one and m months from March, which puts the leap day at the
  // end of the counted year. Day 2440588 gives b = 67, d = 69, m = 10: year 6700 + 69 - 4800 + 1 =
  // 1970, month 1, day 1.
  int64_t a = jd + 32044;
  int64_t b = (4 * a + 3) / 146097;
  int64_t c = a - 146097 * b / 4;
  int64_t d = (4 * c + 3) / 1461;
  int64_t e = c - 1461 * d / 4;
  int64_t m = (5 * e + 2) / 153;
  return {100 * b + d - 4800 + m / 10, static_cast<unsigned>(m + 3 - 12 * (m / 10)),
          static_cast<unsigned>(e - (153 * m + 2) / 5 + 1)};
}

// Offset of the zone east of GMT in minutes, daylight saving included.
int ZoneOffsetMinutes(uint32_t date_word) {
  int minutes = static_cast<int>((date_word >> 24) & 0x0F) * 60 +
                static_cast<int>((date_word >> 28) & 0x03) * 15;
  // Bit 30 set means east. The daylight saving hour is added after the sign, so five hours west
  // becomes -240 in summer.
  if ((date_word & 0x40000000u) == 0) minutes = -minutes;
  if (date_word & 0x80000000u) minutes += 60;
  return minutes;
}

size_t Cut(int written, size_t size) {
  // snprintf answers the length the whole text needs, so a cut text counts as size - 1; size must
  // not be 0.
  if (written < 0) return 0;
  return static_cast<size_t>(written) < size ? static_cast<size_t>(written) : size - 1;
}

}  // namespace

TIMEDATE StoreTimeFromUnix(int64_t seconds, int hundredths) {
  int64_t days = seconds / 86400;
  int64_t rest = seconds % 86400;
  // Division rounds toward zero, so times before 1970 borrow a day: second -1 becomes second 86399
  // of day -1.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  TIMEDATE td;
  td.Innards[0] = static_cast<uint32_t>(rest * 100 + hundredths);
  td.Innards[1] = static_cast<uint32_t>(days + kUnixEpochJulianDay) & kJulianDayMask;
  return td;
}

TIMEDATE StoreTimeNow() {
  using namespace std::chrono;
  int64_t centis = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 10;
  return StoreTimeFromUnix(centis / 100, static_cast<int>(centis % 100));
}

size_t StoreTimeToText(const TIMEDATE& td, char* buf, size_t size) {
  if (buf == nullptr || size == 0) return 0;
  buf[0] = '\0';
  bool all_zero = td.Innards[0] == 0 && td.Innards[1] == 0;
  if (all_zero || (td.Innards[0] == kNoTime && td.Innards[1] == kNoDate)) return 0;  // no date/time
  bool has_time = td.Innards[0] != kNoTime;
  bool has_date = td.Innards[1] != kNoDate;
  int zone = has_date && has_time ? ZoneOffsetMinutes(td.Innards[1]) : 0;
  int64_t jd = td.Innards[1] & kJulianDayMask;
  int64_t local = has_time ? static_cast<int64_t>(td.Innards[0] % kHundredthsPerDay) + zone * 6000 : 0;
  // The zone shift stays under a day (1005 minutes at most), so one carry is enough: 23:30 GMT at
  // +01:00 becomes 00:30 of the next day.
  if (local < 0) {
    local += kHundredthsPerDay;
    --jd;
  } else if (local >= kHundredthsPerDay) {
    local -= kHundredthsPerDay;
    ++jd;
  }
  unsigned secs = static_cast<unsigned>(local / 100);
  CivilDate date = CivilFromJulianDay(jd);
  int written;
  if (has_date && has_time) {
    int abs_zone = zone < 0 ? -zone : zone;
    written = std::snprintf(buf, size, "%04lld-%02u-%02u %02u:%02u:%02u %c%02d:%02d",
                            static_cast<long long>(date.year), date.month, date.day, secs / 3600,
                            secs / 60 % 60, secs % 60, zone < 0 ? '-' : '+', abs_zone / 60,
                            abs_zone % 60);
  } else if (has_date) {
    written = std::snprintf(buf, size, "%04lld-%02u-%02u", static_cast<long long>(date.year),
                            date.month, date.day);
  } else {
    written = std::snprintf(buf, size, "%02u:%02u:%02u", secs / 3600, secs / 60 % 60, secs % 60);
  }
  return Cut(written, size);
}

// Seeds from the system; a forked child reseeds, so it does not repeat its
// parent's sequence.
uint64_t RandomBits64() {
  static std::mutex mutex;
  static std::mt19937_64 generator;
  static pid_t seeded_for = 0;
  std::lock_guard<std::mutex> lock(mutex);
  if (seeded_for != getpid()) {
    seeded_for = getpid();
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), static_cast<unsigned>(seeded_for),
                       static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
    generator.seed(seed);
  }
  uint64_t bits;
  do {
    bits = generator();
  } while (bits == 0);
  return bits;
}

}  // namespace plat::store
