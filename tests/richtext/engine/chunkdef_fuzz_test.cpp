// Random and mutated definitions: the parser answers every one without a
// crash or a read past the text, and whatever it accepts prints to a text
// that parses back to the same levels.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "richtext/engine/chunkdef.h"
#include "tests/richtext/engine/chunkdef_test_util.h"

namespace {

// Well-formed starting points for the mutations. "Row 2; Inside Column 3" has no table level of
// its own, so even unmutated it parses only in rounds that pass the table predecessor.
const char* const kSeeds[] = {
    "Everything",
    "Table 2; Row 1-3,5",
    "Inside Section 1; Text 'a b' 2",
    "Field Name 'Subject' 1",
    "Text starts \"abc\" 1",
    "After Section 2",
    "Starts With Table 1; Ends With Graphic *",
    "Row 2; Inside Column 3",
    "Text |x'y\"z| 2-4,7",
    "GraphicHotspot 1; ImageMap 2; HR 3",
    "Before Paragraph 1",
    "Outside Hotspot 1,2,3",
    "Table ID 't1' 1; Row *",
    "Text NotFont 'Arial' 1",
};

// Pieces that sit at the grammar's edges: separators, the quote characters, an index too large for
// 32 bits, a negative index, keywords with and without their trailing blank, and a two-byte UTF-8
// character.
const char* const kTokens[] = {
    " ",  ";",  ",",  "-",  "*",   "'",      "\"",    "|",     "0",      "1",      "99999999999",
    "-7", "\t", "EVERYTHING", "Inside ", "Starts With ", "Ends ", "Table", "Row ", "Column ",
    "Text ", "Starts ", "Substring ", "ID ", "Name ", "Font ", "NotFont ", "With ", ";;", "\xc3\xa9",
};

// Every random choice, including the test's own Chance() call, draws from one generator, so adding
// or removing a draw changes all inputs after it.
class Fuzzer {
 public:
  explicit Fuzzer(uint32_t seed) : random_(seed) {}

  // Picks one of four sources with equal odds. None of them puts a zero byte into the text, so
  // size() is also the length the parser sees up to the terminator.
  std::string Next() {
    switch (Below(4)) {
      case 0: return RandomText();
      case 1: return Mutate(kSeeds[Below(std::size(kSeeds))], 1 + Below(4));
      case 2: return Mutate(std::string(kSeeds[Below(std::size(kSeeds))]) + ";" +
                                kSeeds[Below(std::size(kSeeds))], 1 + Below(3));
      default: return Tokens(1 + Below(12));
    }
  }

  bool Chance(uint32_t one_in) { return Below(one_in) == 0; }

 private:
  // Gives 0 to n - 1; n must not be zero, because it is the divisor.
  uint32_t Below(size_t n) { return static_cast<uint32_t>(random_() % n); }

  std::string RandomText() {
    // Now and then longer than the parser accepts.
    const size_t length = Chance(500) ? 4000 + Below(200) : Below(48);
    std::string text;
    for (size_t i = 0; i < length; ++i) {
      // One character in three comes from the grammar's own 18; the index stops at 17, so the
      // literal's terminator is never picked. The others are bytes 1 to 255.
      text += Chance(3) ? " ;,-*'\"|0123456789"[Below(18)] : static_cast<char>(1 + Below(255));
    }
    return text;
  }

  std::string Tokens(size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += kTokens[Below(std::size(kTokens))];
    return text;
  }

  std::string Mutate(std::string text, size_t steps) {
    for (size_t step = 0; step < steps; ++step) {
      // The position may equal the size, which is valid for inserting, erasing and resizing; only
      // overwriting a character has to exclude it. Truncation at 0 leaves an empty text, which
      // later steps can fill again.
      const size_t at = text.empty() ? 0 : Below(text.size() + 1);
      switch (Below(5)) {
        case 0: if (at < text.size()) text[at] = static_cast<char>(1 + Below(255)); break;
        case 1: text.insert(at, kTokens[Below(std::size(kTokens))]); break;
        case 2: text.erase(at, Below(6)); break;
        case 3: text.insert(at, text.substr(at, Below(12))); break;
        default: text.resize(at); break;
      }
    }
    return text;
  }

  std::mt19937 random_;
};

TEST(ChunkDefinitionFuzz, RandomAndMutatedDefinitions) {
  Fuzzer fuzzer(20240611);
  ChunkLevels table = Parse("Table 1");
  std::vector<char> printed(2 * kMaxChunkDefinitionLength + 2);
  int accepted = 0;
  for (int i = 0; i < 100000; ++i) {
    const std::string input = fuzzer.Next();
    // An exactly sized copy, so that a read past the terminator is caught.
    std::unique_ptr<char[]> text(new char[input.size() + 1]);
    std::memcpy(text.get(), input.c_str(), input.size() + 1);
    // About half the inputs get a table level in front, without which a definition starting with
    // Row or Column is refused.
    const chunkdef_info* predecessor = fuzzer.Chance(2) ? table.get() : nullptr;

    chunkdef_info* raw = nullptr;
    uint32_t single = 0;
    const uint16_t status = ParseChunkLevels(text.get(), predecessor, &raw, &single);
    // Ownership is taken before the assertions, since a failing ASSERT returns from the test and
    // would otherwise leak the list.
    ChunkLevels levels(raw);
    ASSERT_TRUE(status == 0 || status == kStatusBadArgument) << status;
    ASSERT_EQ(status == 0, levels != nullptr);
    if (!levels) continue;
    ++accepted;
    // Describe() indexes the range arrays up to range_count, so the bound is checked before the
    // levels are described below.
    for (const chunkdef_info* level = levels.get(); level; level = level->next) {
      ASSERT_LE(level->range_count, kChunkRangeMax);
      ASSERT_GE(level->relation, CHUNK_REL_EVERYTHING);
      ASSERT_LE(level->relation, CHUNK_REL_ENDS_WITH);
      ASSERT_LT(level->type, CHUNK_TYPE_COUNT);
    }

    size_t length = 0;
    ASSERT_EQ(CalculateDefinitionText(levels.get(), printed.data(), printed.size(), &length), 0)
        << input;
    if (length > kMaxChunkDefinitionLength) continue;  // too long to read back
    // The same predecessor is needed again, or a printed text starting with Row would be refused
    // here.
    ChunkLevels again = Parse(printed.data(), predecessor);
    ASSERT_NE(again, nullptr) << "input: " << input << "\nprinted: " << printed.data();
    // Compared with effective ranges because printing drops a backward end: "Table 5-2" prints as
    // "Table 5", so the raw range_to differs while the selected index does not.
    ASSERT_EQ(Describe(again.get(), true), Describe(levels.get(), true)) << input;
    ASSERT_EQ(Print(again.get()), std::string(printed.data())) << input;
  }
  // The generator must reach the accepting paths too.
  EXPECT_GT(accepted, 10000);
}

}  // namespace
