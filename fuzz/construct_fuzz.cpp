// The builders of fields, hotspots and links on any arguments: the first
// byte picks the builder, the next five bytes give its numbers, each further
// line one of its texts (see tests/support/builder_fuzz.h). Whatever status
// they answer, every record they write holds its own length within what the
// writer passes on, and a field's records fit their blocks.
#include <cstdio>
#include <cstdlib>

#include "fuzz/support/fuzz_input.h"
#include "fuzz/support/fuzz_store.h"
#include "tests/support/builder_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  testsupport::BuilderInput in;
  in.kind = testsupport::BuilderKind(input.Byte() % uint8_t(testsupport::BuilderKind::kCount));
  for (int i = 0; i < 5; ++i) {
    const uint32_t high = input.Byte();
    in.numbers.push_back(high << 8 | input.Byte());
  }
  while (in.texts.size() < 12) {
    std::string line = input.Line();
    if (line.empty() && in.texts.size() > 10) break;
    in.texts.push_back(std::move(line));
  }
  const testsupport::BuilderOutcome outcome = testsupport::CheckBuilderRun(fuzzsupport::FuzzDatabase(), in);
  if (!outcome.violation.empty()) {
    std::fprintf(stderr, "%s: %s\n", testsupport::BuilderKindName(in.kind), outcome.violation.c_str());
    std::abort();
  }
  return 0;
}
