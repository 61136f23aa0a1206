// The texts of the editing methods that are read without a record: replica
// IDs, the scope words of text replacement and the kind words of the
// searches. The first byte picks which forms of replica ID are accepted,
// the rest is the text. A replica ID that is read prints as 16 digits that
// read back to the same ID.
#include <cstdio>
#include <cstdlib>

#include "fuzz/support/fuzz_input.h"
#include "richtext/engine/engine.h"
#include "rtchunk/rtchunk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  const uint8_t choice = input.Byte();
  const fuzzsupport::ExactText text(input.RestAsText());

  plat::TIMEDATE id{};
  if (ParseReplicaIDText(&id, text.get(), choice & 1, choice & 2)) {
    char digits[17];
    std::snprintf(digits, sizeof digits, "%08X%08X", unsigned(id.Innards[1]), unsigned(id.Innards[0]));
    plat::TIMEDATE again{};
    if (!ParseReplicaIDText(&again, digits, 0, 0) || again.Innards[0] != id.Innards[0] ||
        again.Innards[1] != id.Innards[1]) {
      std::fprintf(stderr, "replica ID %s does not read back\n", digits);
      std::abort();
    }
  }
  if (ScopeFlagsOf(text.get()) & ~uint32_t(kScopeAll)) std::abort();
  if (SearchKindOf(text.get()) > 9) std::abort();
  return 0;
}
