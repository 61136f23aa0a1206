// The platform's clock, its delays and the break check.
//
// The clock runs on real time until a test sets it: then TimeNow answers the
// time set, ClockTicks counts from it, and Delay moves it forward instead of
// sleeping, so that waits and "same hour" rules can be tested at once.
//
// The break check is how a long operation asks whether the user wants it to
// stop. Nothing here can press the break key, so only a test trips it.
#pragma once
#include <cstdint>

#include "platform/types.h"

namespace plat {

// Sets the clock to `at` (nullptr: real time again).
void ClockSet(const TIMEDATE* at);
bool ClockIsSet();
// Milliseconds on a clock that only goes forward (from an unspecified start).
uint64_t ClockTicks();

// Answers true when a break was requested; the request is then used up.
bool BreakCheck();
// Requests a break at the check after the next `checks` checks (0: the very
// next check). BreakClear withdraws it.
void BreakRequestAfter(uint32_t checks);
void BreakClear();
// Checks made since the process started (tests count polls with it).
uint64_t BreakChecksMade();

namespace detail {
// TimeNow's source while the clock is set; false on real time.
bool ClockNow(TIMEDATE* td);
// Delay's hook: true when the set clock took the wait (no sleep).
bool ClockAdvance(uint32_t milliseconds);
}  // namespace detail

}  // namespace plat
