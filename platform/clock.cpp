// The settable clock and the break check.
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include "platform/timedate.h"

namespace plat {
namespace {

// Keeps one optional set time that, once in place, answers for the current time and the tick count
// and absorbs delays; with none set, ticks come from the steady clock and the two detail hooks
// return false. Each access to that time holds g_clock_mutex. The break countdown stands apart on
// atomics and takes no lock.
struct SetClock {
  bool set = false;
  int64_t unix_ms = 0;   // the instant, in milliseconds since 1970 (UTC)
  int zone_minutes = 0;  // the zone TimeNow answers in
  bool dst = false;
};

std::mutex g_clock_mutex;
SetClock g_clock;

std::atomic<int64_t> g_break_countdown{-1};  // checks left before a break; -1: none
std::atomic<uint64_t> g_break_checks{0};

uint64_t RealTicks() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

void ClockSet(const TIMEDATE* at) {
  std::lock_guard<std::mutex> lock(g_clock_mutex);
  if (at == nullptr) {
    g_clock = SetClock{};
    return;
  }
  TimeFields fields;
  int hundredths = 0;
  const int64_t seconds = TimeToUnix(at, &hundredths);
  g_clock.set = true;
  g_clock.unix_ms = seconds * 1000 + hundredths * 10;
  // When the fields cannot be read, the zone and dst of the previous setting stay.
  if (TimeToFields(at, &fields) == 0) {
    g_clock.zone_minutes = fields.zone_minutes;
    g_clock.dst = fields.dst;
  }
}

bool ClockIsSet() {
  std::lock_guard<std::mutex> lock(g_clock_mutex);
  return g_clock.set;
}

uint64_t ClockTicks() {
  std::lock_guard<std::mutex> lock(g_clock_mutex);
  if (g_clock.set) return static_cast<uint64_t>(g_clock.unix_ms);
  return RealTicks();
}

bool BreakCheck() {
  ++g_break_checks;
  int64_t left = g_break_countdown.load();
  while (left >= 0) {
    // A failed exchange reloads `left`, so concurrent checks each take their own step. After a
    // request with 2, the checks answer false, false, true, and the countdown rests at -1.
    if (g_break_countdown.compare_exchange_weak(left, left - 1)) return left == 0;
  }
  return false;
}

void BreakRequestAfter(uint32_t checks) { g_break_countdown = checks; }
void BreakClear() { g_break_countdown = -1; }
uint64_t BreakChecksMade() { return g_break_checks.load(); }

namespace detail {

bool ClockNow(TIMEDATE* td) {
  std::lock_guard<std::mutex> lock(g_clock_mutex);
  if (!g_clock.set) return false;
  // Rounds down before 1970 too, keeping the hundredths from going negative: -1500 ms gives -2
  // seconds and 50 hundredths.
  const int64_t seconds = g_clock.unix_ms >= 0 ? g_clock.unix_ms / 1000 : -((-g_clock.unix_ms + 999) / 1000);
  const int hundredths = static_cast<int>((g_clock.unix_ms - seconds * 1000) / 10);
  TimeFromUnix(seconds, hundredths, g_clock.zone_minutes, g_clock.dst, td);
  return true;
}

bool ClockAdvance(uint32_t milliseconds) {
  std::lock_guard<std::mutex> lock(g_clock_mutex);
  if (!g_clock.set) return false;
  g_clock.unix_ms += milliseconds;
  return true;
}

}  // namespace detail
}  // namespace plat
