/*
 * Checks how CalculateDefinition turns parsed levels back into canonical text: no levels give
 * "Everything", and a text too long for the buffer is cut with its terminator kept.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "tests/richtext/engine/chunkdef_test_util.h"

namespace {

TEST(KavelRTChunkCalculateDefinition, WritesTheCanonicalTextIntoAScratchText) {
  KavelRTChunk chunk(nullptr, nullptr);
  // Filled with x so that a missing terminator shows.
  std::vector<char> text(kScratchTextSize, 'x');
  ChunkLevels levels = Parse("table 2; row 1-3,5");
  chunk.CalculateDefinition(levels.get(), text.data());
  EXPECT_STREQ(text.data(), "Table 2; Row 1-3,5");
  chunk.CalculateDefinition(nullptr, text.data());
  EXPECT_STREQ(text.data(), "Everything");

  // A canonical text longer than the scratch text stops at its end.
  ChunkLevels long_levels = Parse(DefinitionWithLongCanonicalText().c_str());
  ASSERT_NE(long_levels, nullptr);
  chunk.CalculateDefinition(long_levels.get(), text.data());
  // The last byte holds the terminator.
  EXPECT_EQ(std::strlen(text.data()), kScratchTextSize - 1);
}

}  // namespace
