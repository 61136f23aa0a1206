/*
 * Checks the handle-based memory calls through their public functions alone. A block is made by
 * MemAlloc or MemAllocUncleared, MemLock turns its handle into a pointer, MemUnlock ends that use,
 * MemRealloc resizes the block under the same handle, and MemFree makes the handle stale. There is
 * no fixture, but the tests share one process-wide set of live blocks, so each test frees what it
 * makes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "platform/memory.h"
#include "platform/status.h"

using namespace plat;

TEST(Memory, AllocIsZeroedAndReallocKeepsContentAndZeroesGrowth) {
  DHANDLE h = 0;
  ASSERT_EQ(MemAlloc(16, &h), NOERROR);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(MemSize(h), 16u);
  auto* p = static_cast<unsigned char*>(MemLock(h));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
  std::memcpy(p, "abcdefghijklmnop", 16);
  EXPECT_EQ(MemUnlock(h), NOERROR);

  ASSERT_EQ(MemRealloc(h, 40), NOERROR);
  // The pointer is fetched again because a resize may move the block; only the handle stays the
  // same.
  p = static_cast<unsigned char*>(MemLock(h));
  EXPECT_EQ(std::memcmp(p, "abcdefghijklmnop", 16), 0);
  for (int i = 16; i < 40; ++i) EXPECT_EQ(p[i], 0) << i;
  MemUnlock(h);
  ASSERT_EQ(MemRealloc(h, 4), NOERROR);
  EXPECT_EQ(MemSize(h), 4u);
  EXPECT_EQ(std::memcmp(MemLock(h), "abcd", 4), 0);
  MemUnlock(h);
  EXPECT_EQ(MemFree(h), NOERROR);
}

TEST(Memory, EmptyBlockLocksToAPointer) {
  DHANDLE h = 0;
  ASSERT_EQ(MemAlloc(0, &h), NOERROR);
  // The lock is not undone here, and the free below still has to succeed.
  EXPECT_NE(MemLock(h), nullptr);
  EXPECT_EQ(MemSize(h), 0u);
  EXPECT_EQ(MemFree(h), NOERROR);
}

TEST(Memory, ZeroAndStaleHandlesGiveStatusesNotCrashes) {
  DHANDLE h = 0;
  ASSERT_EQ(MemAlloc(8, &h), NOERROR);
  ASSERT_EQ(MemFree(h), NOERROR);
  // Zero, the handle just freed, that handle with its lowest bit flipped, and the largest 32-bit
  // value. Calls without a status answer with a null pointer or size 0.
  for (DHANDLE bad : {DHANDLE{0}, h, h ^ 1u, DHANDLE{0xFFFFFFFFu}}) {
    EXPECT_EQ(MemLock(bad), nullptr) << bad;
    EXPECT_EQ(MemUnlock(bad), ERR_INVALID_HANDLE) << bad;
    EXPECT_EQ(MemFree(bad), ERR_INVALID_HANDLE) << bad;
    EXPECT_EQ(MemRealloc(bad, 4), ERR_INVALID_HANDLE) << bad;
    EXPECT_EQ(MemSize(bad), 0u) << bad;
  }
  EXPECT_EQ(MemAlloc(8, nullptr), ERR_BAD_ARGUMENT);
}

TEST(Memory, FreedHandlesAreNotHandedOutAgainSoon) {
  std::set<DHANDLE> seen;
  for (int i = 0; i < 3000; ++i) {
    DHANDLE h = 0;
    ASSERT_EQ(MemAlloc(1, &h), NOERROR);
    // The second member is false for a handle already in the set, so one repeat in 3000 rounds
    // fails, although only one of these blocks is live at a time.
    EXPECT_TRUE(seen.insert(h).second) << "handle reused after " << i << " frees";
    ASSERT_EQ(MemFree(h), NOERROR);
  }
}

// Threads that make, use and free handles of their own while the others
// make thousands more each (the table grows under them) find their blocks as
// they left them.
TEST(Memory, ThreadsUseTheirHandlesWhileOthersMakeMore) {
  constexpr int kThreads = 4, kBlocks = 3000;
  // Each thread adds to its own element only, and the vector is read after the joins, so the
  // counts need no lock.
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &failures] {
      std::vector<DHANDLE> handles(kBlocks, 0);
      for (int i = 0; i < kBlocks; ++i) {
        if (MemAlloc(sizeof(int), &handles[i]) != NOERROR) ++failures[t];
        // The value differs for each block of each thread: thread 2 writes 6005 into its block 5,
        // so reading another thread's block shows up as a mismatch below.
        if (void* data = MemLock(handles[i])) *static_cast<int*>(data) = t * kBlocks + i;
        if (MemUnlock(handles[i]) != NOERROR) ++failures[t];
      }
      for (int i = 0; i < kBlocks; ++i) {
        const void* data = MemLock(handles[i]);
        if (data == nullptr || *static_cast<const int*>(data) != t * kBlocks + i) ++failures[t];
        if (MemUnlock(handles[i]) != NOERROR || MemFree(handles[i]) != NOERROR) ++failures[t];
        if (MemLock(handles[i]) != nullptr) ++failures[t];  // freed: stale now
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

// Far more blocks than one thread's share of the table, all live at once.
TEST(Memory, OneThreadHoldsManyBlocksAtOnce) {
  std::vector<DHANDLE> handles(40000, 0);
  std::set<DHANDLE> distinct;
  for (DHANDLE& h : handles) {
    ASSERT_EQ(MemAlloc(1, &h), NOERROR);
    distinct.insert(h);
  }
  EXPECT_EQ(distinct.size(), handles.size());
  // The blocks stay locked together until the next loop unlocks them.
  for (const DHANDLE h : handles) EXPECT_NE(MemLock(h), nullptr);
  for (const DHANDLE h : handles) EXPECT_EQ(MemUnlock(h) == NOERROR && MemFree(h) == NOERROR, true);
}

TEST(Memory, LiveCountFollowsAllocAndFree) {
  // Later counts are compared with this one, so blocks already live elsewhere in the process do
  // not matter.
  size_t before = MemLiveCount();
  DHANDLE a = 0, b = 0;
  EXPECT_EQ(MemAlloc(1, &a), 0);
  EXPECT_EQ(MemAlloc(1, &b), 0);
  EXPECT_EQ(MemLiveCount(), before + 2);
  MemFree(a);
  MemFree(a);  // a second free changes nothing
  EXPECT_EQ(MemLiveCount(), before + 1);
  MemFree(b);
  EXPECT_EQ(MemLiveCount(), before);
}

TEST(Memory, OversizedRequestsFailWithoutTouchingTheBlock) {
  DHANDLE h = 0;
  EXPECT_EQ(MemAlloc(size_t{1} << 40, &h), ERR_NO_MEMORY);
  EXPECT_EQ(h, 0u);
  ASSERT_EQ(MemAlloc(4, &h), NOERROR);
  std::memcpy(MemLock(h), "keep", 4);
  MemUnlock(h);
  EXPECT_EQ(MemRealloc(h, size_t{1} << 40), ERR_NO_MEMORY);
  // A failed resize leaves size, content and handle as they were.
  EXPECT_EQ(MemSize(h), 4u);
  EXPECT_EQ(std::memcmp(MemLock(h), "keep", 4), 0);
  MemUnlock(h);
  MemFree(h);
}

// A block whose content is left undefined is a block like any other: its
// size as asked, locked to memory that holds what is written into it end to
// end, resized with its content, and freed; bad requests get statuses.
TEST(Memory, UnclearedAllocGivesAWholeBlockAndTheSameStatuses) {
  for (const size_t size : {size_t{0}, size_t{16}, size_t{65406}}) {
    DHANDLE h = 0;
    ASSERT_EQ(MemAllocUncleared(size, &h), NOERROR) << size;
    ASSERT_NE(h, 0u) << size;
    EXPECT_EQ(MemSize(h), size);
    auto* p = static_cast<unsigned char*>(MemLock(h));
    ASSERT_NE(p, nullptr) << size;
    // The fill is non-zero so that kept bytes can be told from the zeroed growth. With size 0
    // nothing is written here, and the resize gives 8 zero bytes.
    std::memset(p, 0x5A, size);
    MemUnlock(h);
    ASSERT_EQ(MemRealloc(h, size + 8), NOERROR) << size;
    p = static_cast<unsigned char*>(MemLock(h));
    for (size_t i = 0; i < size; ++i) ASSERT_EQ(p[i], 0x5A) << size << " at " << i;
    for (size_t i = size; i < size + 8; ++i) EXPECT_EQ(p[i], 0) << size << " at " << i;
    MemUnlock(h);
    EXPECT_EQ(MemFree(h), NOERROR);
  }
  // Starts non-zero so that the check below can see the failed call clear it.
  DHANDLE h = 7;
  EXPECT_EQ(MemAllocUncleared(size_t{1} << 40, &h), ERR_NO_MEMORY);
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(MemAllocUncleared(8, nullptr), ERR_BAD_ARGUMENT);
}
