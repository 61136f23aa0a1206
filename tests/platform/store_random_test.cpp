// Threads drawing random bits at once (part file names, IDs of databases
// and notes) draw different ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include "platform/store_random.h"

TEST(StoreRandom, ThreadsDrawingAtOnceDrawDifferentBits) {
  constexpr int kThreads = 8, kDraws = 1000;
  std::vector<std::vector<uint64_t>> drawn(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &drawn] {
      for (int i = 0; i < kDraws; ++i) drawn[t].push_back(plat::store::RandomBits64());
    });
  for (std::thread& thread : threads) thread.join();
  std::set<uint64_t> distinct;
  for (const std::vector<uint64_t>& bits : drawn) distinct.insert(bits.begin(), bits.end());
  EXPECT_EQ(distinct.size(), size_t{kThreads} * kDraws);
  EXPECT_EQ(distinct.count(0), 0u);
}
