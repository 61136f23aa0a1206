// The builders of image map areas, layers, pictures and popups on any
// arguments: the first byte picks the builder, the next sixteen bytes give
// four numbers, each further line one of its texts (see
// tests/support/element_fuzz.h). Whatever status they answer, every record
// they write holds its own length, and what they assemble stays within the
// 4,096-byte work area.
#include <cstdio>
#include <cstdlib>

#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_store.h"
#include "tests/support/element_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  testsupport::ElementInput in;
  in.kind = testsupport::ElementKind(input.Byte() % uint8_t(testsupport::ElementKind::kCount));
  for (int i = 0; i < 4; ++i) {
    uint32_t number = 0;
    for (int b = 0; b < 4; ++b) number = number << 8 | input.Byte();
    in.numbers.push_back(number);
  }
  while (in.texts.size() < 7) {
    std::string line = input.Line();
    if (line.empty() && in.texts.size() > 5) break;
    in.texts.push_back(std::move(line));
  }
  const testsupport::ElementOutcome outcome = testsupport::CheckElementRun(fuzzsupport::FuzzDatabase(), in);
  if (!outcome.violation.empty()) {
    std::fprintf(stderr, "%s: %s\n", testsupport::ElementKindName(in.kind), outcome.violation.c_str());
    std::abort();
  }
  return 0;
}
