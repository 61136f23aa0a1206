// The stored values' fuzz entry in the normal test run: its corpus, then
// seeded mutations of it, each split and packed again inside its bytes.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/fuzz_loops.h"

#define LLVMFuzzerTestOneInput ValueListsFuzzOne
#include "fuzz/value_lists_fuzz.cpp"
#undef LLVMFuzzerTestOneInput

namespace {

using namespace std::string_literals;

TEST(ValueListsFuzz, ValuesSplitAndPackInsideTheirBytes) {
  testsupport::RunSeeded(&ValueListsFuzzOne, testsupport::Corpus("value_lists"), 5311, 400,
                         "\x00\x01\x02\x03\x04\x05\x10\xff\x80" "ab"s, 48);
}

}  // namespace
