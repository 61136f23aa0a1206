// The database object's JSON statistics on any input: the first line is the
// member to count (empty: the elements themselves), the second the
// properties, the rest the JSON text.
#include <cstdint>

#include "KavelDatabase.h"
#include "RAZAviZiredod.h"
#include "fuzz/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static RAZAviZiredod session;
  static KavelDatabase database(&session, "", nullptr);
  fuzzsupport::InputReader input(data, size);
  const fuzzsupport::ExactText item(input.Line());
  const fuzzsupport::ExactText properties(input.Line());
  const fuzzsupport::ExactText json(input.RestAsText());
  double sum = 0, average = 0, maximum = 0, minimum = 0;
  const uint32_t count = database.CalculateFromJSON("IN", json.get(), item.get(), &sum, &average, &maximum,
                                                    &minimum, properties.get());
  if (count > size) __builtin_trap();
  return 0;
}
