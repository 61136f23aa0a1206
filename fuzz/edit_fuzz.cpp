// An edit through the exported classes on any stored body: the first byte
// picks the edit, the second how many items the body is stored in, the rest
// is the body's records. The note then holds its body byte for byte as it
// was, or a body that loads whole with the new text once (the property of
// tests/rtchunk/edit_property_test.cpp, run longer).
#include <cstdio>
#include <cstdlib>

#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_store.h"
#include "tests/support/edit_property.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  const auto edit = testsupport::PropertyEdit(input.Byte() % uint8_t(testsupport::PropertyEdit::kCount));
  const size_t items = 1 + input.Byte() % 3;
  const testsupport::Bytes records = input.Rest();
  const testsupport::PropertyOutcome outcome =
      testsupport::CheckEditProperty(fuzzsupport::FuzzDatabase(), testsupport::SplitAtRecords(records, items), edit);
  if (!outcome.violation.empty()) {
    std::fprintf(stderr, "%s: %s\n", testsupport::PropertyEditName(edit), outcome.violation.c_str());
    std::abort();
  }
  return 0;
}
