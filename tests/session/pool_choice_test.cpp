// The pool finds its blocks through an index, but chooses exactly as a walk
// down its list would: the reference walk below is that list walk, and
// every allocation of a long random churn must take the block it names.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "session/pool.h"
#include "session_fixture.h"

namespace {

struct WalkChoice {
  MemoryBlock* block = nullptr;  // null: a new block is made
  uint32_t examined = 0;         // free blocks the walk looked at
};

// The walk from the head, largest first: an exact fit at once, else the
// last block that qualifies by the half (quarter, eighth) rule.
WalkChoice ReferenceWalk(MemoryBlock* head, uint32_t c, bool large) {
  WalkChoice choice;
  for (MemoryBlock* block = head; block; block = block->next) {
    if (block->size < c) break;
    if (BlockInUse(block)) continue;
    if (!large && block->size > kSegmentSize) continue;
    ++choice.examined;
    if (block->size == c) {
      choice.block = block;
      return choice;
    }
    const uint64_t n = c, size = block->size;
    const bool qualifies = n * 2 >= size || (!large && ((choice.examined > 200 && n * 4 >= size) ||
                                                        (choice.examined > 1000 && n * 8 >= size)));
    if ((large || c > 512) && qualifies) choice.block = block;
  }
  if (choice.block) choice.examined = 0;
  return choice;
}

class PoolChoice : public LiveSessionFixture {};

TEST_F(PoolChoice, EveryAllocationTakesTheBlockTheListWalkChooses) {
  std::mt19937 random(2024);
  // Sizes around the class edges, the half rule and the heap blocks.
  const uint32_t sizes[] = {2,     30,    100,   200,   300,   600,   1000,  1500,  2048,  3000,
                            4096,  5000,  9000,  16384, 20000, 40000, 49152, 60000, 65406, 70000,
                            90000, 140000, 300000};
  std::vector<void*> live;
  size_t cleanups = 0, reused = 0, by_rule = 0;
  for (int i = 0; i < 8000; ++i) {
    // Phases of holding many blocks and of giving most of them back.
    const size_t hold = (i / 1000) % 2 ? 800 : 30;
    while (live.size() > hold || (!live.empty() && random() % 3 == 0)) {
      const size_t at = random() % live.size();
      KavelDeallocate(S(), __LINE__, "churn.cpp", live[at]);
      live[at] = live.back();
      live.pop_back();
    }
    const uint32_t request = sizes[random() % std::size(sizes)];
    const bool large = request > kSegmentSize;
    const uint32_t c = large ? PoolLargeSize(request) : PoolSizeClass(request);
    const WalkChoice expected = ReferenceWalk(S()->Globals->pool, c, large);
    const size_t free_before = expected.block ? 0 : FreeBlockCount(S());
    void* p = KavelAllocate(S(), i % 60000, "churn.cpp", request, 0);
    ASSERT_NE(p, nullptr);
    if (expected.block) {
      ASSERT_EQ(expected.block->data, p) << "allocation " << i << " of " << request;
      ASSERT_TRUE(BlockInUse(expected.block));
      ++reused;
      if (expected.block->size != c) ++by_rule;
    } else {
      MemoryBlock* made = BlockOf(S(), p);
      ASSERT_NE(made, nullptr);
      ASSERT_EQ(made->size, c) << "allocation " << i;
      const bool cleanup = !large && expected.examined > 100 && c >= 128;
      cleanups += cleanup ? 1 : 0;
      ASSERT_EQ(FreeBlockCount(S()), cleanup ? 0u : free_before) << "allocation " << i;
    }
    live.push_back(p);
  }
  EXPECT_GT(reused, 1000u);
  EXPECT_GT(by_rule, 100u);
  EXPECT_GT(cleanups, 0u);
  // The list stayed ordered largest first, equal sizes newest first.
  std::vector<MemoryBlock*> blocks = PoolBlocks(S());
  for (size_t i = 1; i < blocks.size(); ++i) {
    ASSERT_GE(blocks[i - 1]->size, blocks[i]->size);
    if (blocks[i - 1]->size == blocks[i]->size) {
      ASSERT_GT(blocks[i - 1]->sequence, blocks[i]->sequence);
    }
  }
  for (void* p : live) KavelDeallocate(S(), __LINE__, "churn.cpp", p);
  EXPECT_EQ(NewLog(), "");
}

// Free-up passes take blocks out of the middle of the list; the index must
// follow, so that later choices and releases still find the right blocks.
TEST_F(PoolChoice, ChoicesStayRightAfterFreeUpPasses) {
  std::mt19937 random(99);
  std::vector<void*> live;
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 250; ++i) live.push_back(KavelAllocate(S(), 1, "r.cpp", 20 + random() % 70000, 0));
    for (size_t i = 0; i < live.size(); i += 2) KavelDeallocate(S(), 1, "r.cpp", live[i]);
    std::vector<void*> kept;
    for (size_t i = 1; i < live.size(); i += 2) kept.push_back(live[i]);
    live = kept;
    KavelFreeUpExcess(S(), round % 2, round % 3 ? 4096 : 0);
    for (int i = 0; i < 120; ++i) {
      const uint32_t request = 20 + random() % 70000;
      const bool large = request > kSegmentSize;
      const uint32_t c = large ? PoolLargeSize(request) : PoolSizeClass(request);
      const WalkChoice expected = ReferenceWalk(S()->Globals->pool, c, large);
      void* p = KavelAllocate(S(), 2, "r.cpp", request, 0);
      ASSERT_NE(p, nullptr);
      if (expected.block) {
        ASSERT_EQ(BlockOf(S(), p), expected.block) << "round " << round;
      }
      live.push_back(p);
    }
  }
  for (void* p : live) KavelDeallocate(S(), 3, "r.cpp", p);
  EXPECT_EQ(NewLog(), "");
  for (MemoryBlock* block : PoolBlocks(S())) EXPECT_FALSE(BlockInUse(block));
}

}  // namespace
