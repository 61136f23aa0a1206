// The wildcard text search on any pattern and text: the first byte picks the
// switches (wildcards, case, accents, whole words), the first line is the
// pattern, the rest the text searched. A match must lie inside the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/fuzz_input.h"
#include "session/text_pattern.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  const uint8_t switches = input.Byte();
  const std::string pattern_text = input.Line();
  const std::string text_bytes = input.RestAsText();
  const fuzzsupport::ExactBytes pattern(reinterpret_cast<const uint8_t*>(pattern_text.data()), pattern_text.size());
  const fuzzsupport::ExactBytes text(reinterpret_cast<const uint8_t*>(text_bytes.data()), text_bytes.size());
  uint32_t length = 0;
  const int32_t offset =
      FindTextPattern(reinterpret_cast<const char*>(text.get()), uint32_t(text_bytes.size()),
                      reinterpret_cast<const char*>(pattern.get()), uint32_t(pattern_text.size()), switches & 1,
                      switches & 2, switches & 4, switches & 8, 0, &length, nullptr);
  if (offset >= 0 && uint64_t(offset) + length > text_bytes.size()) std::abort();
  return 0;
}
