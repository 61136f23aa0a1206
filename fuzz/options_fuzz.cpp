// The option-string readers on any text: the first line is the key, the
// rest the option string. Every reader writes within the room it is given.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/support/fuzz_input.h"
#include "session/options.h"

namespace {

// Capacity of both arrays in ReadPairs and the limit given to SplitOptions, so the three must
// change together.
constexpr uint16_t kPairs = 64;

// A buffer of exactly `size` bytes.
std::unique_ptr<char[]> Room(size_t size) { return std::unique_ptr<char[]>(new char[size]); }

// Each result goes into its own heap block sized for that one call, so a memory checker can notice
// a write even one byte beyond it.
void ReadWhole(const char* options, const char* key) {
  auto value = Room(kOptionValueMax + 1);
  GetOptionValue(options, key, value.get());
  auto small = Room(17);
  // The limit leaves out the terminator: 16 characters need 17 bytes.
  GetOptionValueN(options, key, small.get(), 16);
  auto scratch = Room(11);
  GetOptionYesNo(options, key, scratch.get(), 1);
  GetOptionFlag(options, key, scratch.get(), 0x30, 0x10);
  GetOptionShort(options, key, scratch.get(), 1, 500, 7);
  auto number = Room(21);
  GetOptionNumber(options, key, number.get(), 0, 0xFFFFFFFFu, 3);
  // RemoveOption edits its text in place, so it gets a copy; ReadPairs and Search still need the
  // original options afterwards.
  std::string copy(options);
  fuzzsupport::ExactText editable(copy);
  RemoveOption(editable.get(), key);
}

void ReadPairs(const char* options, const char* key) {
  const char* names[kPairs];
  uint16_t lengths[kPairs];
  // The arrays start uninitialised, so the pair readers below must be given this count and not
  // kPairs.
  const uint16_t count = SplitOptions(options, names, lengths, kPairs);
  auto value = Room(kOptionValueMax + 1);
  GetPairValue(names, lengths, count, key, value.get());
  auto small = Room(9);
  GetPairValueN(names, lengths, count, key, small.get(), 8);
  auto scratch = Room(11);
  GetPairYesNo(names, lengths, count, key, scratch.get(), 0);
  GetPairFlag(names, lengths, count, key, scratch.get(), 3, 1);
  auto words = Room(61);
  GetPairFlagWords(names, lengths, count, key, words.get(), 0xF0, 0x20, "On", "Off");
  HasPairName(names, lengths, count, key);
}

void Search(const char* text, const char* word) {
  FindNoCase(text, word);
  FindWholeWord(text, word);
  const std::string list(text), item(word);
  // Lengths are capped before narrowing to 16 bits; a list of 70000 characters is passed as 65535,
  // where a plain cast would wrap to 4464.
  IsInCommaList(text, uint16_t(list.size() > 0xFFFF ? 0xFFFF : list.size()), word,
                uint16_t(item.size() > 0xFFFF ? 0xFFFF : item.size()));
  IsHexText(word, uint16_t(item.size() > 0xFFFF ? 0xFFFF : item.size()));
  IsHexText(text, 0);  // the whole text, up to its terminator, however long
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzsupport::InputReader input(data, size);
  // The key must be read before the options, because RestAsText takes whatever Line has left.
  const fuzzsupport::ExactText key(input.Line());
  const fuzzsupport::ExactText options(input.RestAsText());
  ReadWhole(options.get(), key.get());
  ReadPairs(options.get(), key.get());
  Search(options.get(), key.get());
  return 0;
}
