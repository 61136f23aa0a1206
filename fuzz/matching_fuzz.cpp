// Link and wiki matching on any body and options: the first byte picks the
// method, the first line is the properties text, the second the value
// formula, the rest the body's paragraphs. Nothing may crash or leave the
// session's look-up busy.
//
// At start the program sets "BrixConnect=Twitter" in its own environment.
// That setting is the platform's, not the input's: the platform looks it up
// (process environment first, then notes.ini) on every call, and a URL link
// written through a value formula then reads the matched key's "TwitterID"
// into the link's properties. No input byte can set it, so without it that
// reader of the key document is never taken; with it, every input that
// makes a URL link through a value formula takes it. Only this entry point
// runs in this program, so nothing else sees the setting.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/support/fuzz_store.h"
#include "tests/support/matching_input.h"

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  if (::setenv("BrixConnect", "Twitter", 1) != 0) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return testsupport::RunMatchingInput(fuzzsupport::FuzzDatabase(), data, size);
}
