// Link and wiki matching on any body and options: the first byte picks the
// method, the first line is the properties text, the second the value
// formula, the rest the body's paragraphs. Nothing may crash or leave the
// session's look-up busy.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/fuzz_store.h"
#include "tests/support/matching_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return testsupport::RunMatchingInput(fuzzsupport::FuzzDatabase(), data, size);
}
