// The paragraph-string parser on any text: the first line is the setting
// string, the rest the match string (none when the first byte is odd).
#include <cstdint>

#include "fuzz/support/fuzz_input.h"
#include "richtext/model/paragraph_string.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  const uint8_t choice = input.Byte();
  const fuzzsupport::ExactText setting(input.Line());
  const fuzzsupport::ExactText match(input.RestAsText());
  pabstring_info out{};
  ParseParagraphStrings(setting.get(), (choice & 1) ? nullptr : match.get(), &out);
  InchesToTwips(setting.get());
  return 0;
}
