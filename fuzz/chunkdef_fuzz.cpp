// The chunk-definition parser on any text. The first byte picks whether the
// text follows a "Table 1" level; the rest is the definition. What it
// accepts prints to a canonical text that parses again and prints the same.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/support/fuzz_input.h"
#include "richtext/engine/chunkdef.h"
#include "format/statuses.h"

namespace {

[[noreturn]] void Fail(const char* what, const char* text) {
  std::fprintf(stderr, "chunkdef: %s: %s\n", what, text);
  std::abort();
}

struct Levels {
  chunkdef_info* list = nullptr;
  ~Levels() { FreeChunkDefinitions(list); }
};

std::vector<char> Print(const chunkdef_info* levels, size_t* length) {
  std::vector<char> text(2 * kMaxChunkDefinitionLength + 2);
  if (CalculateDefinitionText(levels, text.data(), text.size(), length)) Fail("no canonical text", "");
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  const bool after_table = input.Byte() & 1;
  const fuzzsupport::ExactText text(input.RestAsText());
  Levels table;
  if (ParseChunkLevels("Table 1", nullptr, &table.list, nullptr)) Fail("fixed definition refused", "Table 1");
  const chunkdef_info* predecessor = after_table ? table.list : nullptr;

  Levels levels;
  uint32_t single = 0;
  const uint16_t status = ParseChunkLevels(text.get(), predecessor, &levels.list, &single);
  if (status != 0 && status != kStatusBadArgument) Fail("unexpected status", text.get());
  if ((status == 0) != (levels.list != nullptr)) Fail("status and levels disagree", text.get());
  if (!levels.list) return 0;
  size_t length = 0;
  const std::vector<char> printed = Print(levels.list, &length);
  if (length > kMaxChunkDefinitionLength) return 0;  // too long to read back
  Levels again;
  if (ParseChunkLevels(printed.data(), predecessor, &again.list, nullptr)) Fail("canonical text refused", printed.data());
  size_t again_length = 0;
  if (std::string(Print(again.list, &again_length).data()) != printed.data())
    Fail("canonical text prints otherwise", printed.data());
  return 0;
}
