// The paragraph-ID pairs of copies running at once on two threads: each copy
// reads back the pairs it recorded, never the other's.
#include <gtest/gtest.h>

#include <cstdint>
#include <latch>
#include <thread>

#include "copy/copy_services.h"
#include "copy/paragraph_id_map.h"

namespace {

constexpr uint16_t kSources = 40;
constexpr int kRounds = 3000;

// Records pairs source -> base + source over and over, clearing now and
// then as a new copy does; the wrong answers it read back.
int CopyPairs(uint16_t base, std::latch& start) {
  int wrong = 0;
  ClearParagraphIdMap();
  start.arrive_and_wait();
  for (int round = 0; round < kRounds; ++round) {
    if (round % 500 == 0) ClearParagraphIdMap();
    const uint16_t source = uint16_t(1 + round % kSources);
    RecordParagraphIdPair(source, uint16_t(base + source));
    uint16_t target = 0;
    if (!FindMappedParagraphId(source, &target) || target != base + source) ++wrong;
    if (MappedParagraphId(source) != base + source) ++wrong;
    if (ParagraphIdPairCount() > kSources) ++wrong;
  }
  ClearParagraphIdMap();
  return wrong;
}

TEST(ParagraphIdMap, CopiesOnTwoThreadsKeepTheirOwnPairs) {
  std::latch start(2);
  int first_wrong = -1, second_wrong = -1;
  std::thread one([&] { first_wrong = CopyPairs(1000, start); });
  std::thread two([&] { second_wrong = CopyPairs(2000, start); });
  one.join();
  two.join();
  EXPECT_EQ(first_wrong, 0);
  EXPECT_EQ(second_wrong, 0);
}

}  // namespace
