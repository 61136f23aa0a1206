// The time-zone text reader's fuzz entry point, run in the normal test run
// over its corpus and over seeded random inputs.
#include <gtest/gtest.h>

#include "tests/support/fuzz_loops.h"

#define LLVMFuzzerTestOneInput ICalZoneFuzzOne
#include "fuzz/ical_zone_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

TEST(ICalZoneFuzz, TimeZoneTexts) {
  testsupport::RunSeeded(ICalZoneFuzzOne, testsupport::Corpus("ical_zone"), 0x1CA1, 300, "Z=DOLN$ -0123456789\"'ET");
}

}  // namespace
