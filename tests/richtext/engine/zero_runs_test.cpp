// A block kept as its runs of non-zero bytes is put back byte for byte, over
// whatever the block held before, and keeps little of a block of zeros.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "richtext/engine/zero_runs.h"

namespace {

using Block = std::vector<uint8_t>;

// A block of `size` zeros with the given bytes set.
Block With(size_t size, std::initializer_list<std::pair<size_t, uint8_t>> set) {
  Block block(size, 0);
  for (const auto& [at, value] : set) block[at] = value;
  return block;
}

TEST(ZeroRunImage, PutsBackWhatItTook) {
  Block counting(300);
  for (size_t i = 0; i < counting.size(); ++i) counting[i] = uint8_t(i % 7);  // zeros one apart
  const std::vector<Block> blocks = {
      Block(64, 0),                                   // nothing but zeros
      Block(40, 0xFF),                                // no zero at all
      With(1, {{0, 1}}),                              // one byte
      With(100, {{0, 1}, {99, 2}}),                   // the first and the last byte
      With(100, {{10, 3}, {13, 4}, {17, 5}}),         // gaps shorter than a run's head
      With(100, {{10, 3}, {19, 4}, {40, 5}}),         // gaps as long as a head and longer
      With(100, {{91, 6}, {92, 7}}),                  // a run that ends the block
      counting,
  };
  for (size_t b = 0; b < blocks.size(); ++b) {
    ZeroRunImage image;
    image.Take(blocks[b].data(), blocks[b].size());
    EXPECT_EQ(image.size(), blocks[b].size()) << b;
    Block back(blocks[b].size(), 0xAA);
    image.PutBack(back.data());
    EXPECT_EQ(back, blocks[b]) << b;
  }
}

// A byte set anywhere among the zeros, the block starting at any offset
// from a word's start, is kept: zeros passed a block of words at a time
// miss no byte at a block's or a word's edge, nor in the tail past the last
// whole block.
TEST(ZeroRunImage, KeepsALoneByteAtEveryOffset) {
  constexpr size_t kSize = 100;
  std::vector<uint8_t> storage(kSize + 8, 0);
  for (size_t shift = 0; shift < 8; ++shift) {
    uint8_t* block = storage.data() + shift;
    for (size_t at = 0; at < kSize; ++at) {
      std::fill(storage.begin(), storage.end(), 0);
      block[at] = 0x5A;
      ZeroRunImage image;
      image.Take(block, kSize);
      Block back(kSize, 0xAA);
      image.PutBack(back.data());
      ASSERT_EQ(back, Block(block, block + kSize)) << "shift " << shift << " at " << at;
      ASSERT_EQ(image.held(), 9u) << "shift " << shift << " at " << at;  // one head, one byte
    }
  }
}

// The image holds the runs and their heads, not the zeros around them; a
// second Take replaces the first.
TEST(ZeroRunImage, HoldsItsRunsOnly) {
  const Block sparse = With(60000, {{100, 1}, {101, 2}, {30000, 3}});
  ZeroRunImage image;
  image.Take(sparse.data(), sparse.size());
  EXPECT_LE(image.held(), 32u);
  const Block small = With(16, {{3, 9}});
  image.Take(small.data(), small.size());
  Block back(16, 0xAA);
  image.PutBack(back.data());
  EXPECT_EQ(back, small);
}

}  // namespace
