// libFuzzer entry point: bytes read as a ZIP package (see zip_fuzz_target.h).
#include <cstddef>
#include <cstdint>

#include "RAZAviZiredod.h"
#include "fuzz/zip_fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RAZAviZiredod owned;  // destroyed at exit, so that nothing it holds reads as lost
  static RAZAviZiredod* const session = &owned;
  zipfuzz::ExercisePackage(session, data, size);
  return 0;
}
