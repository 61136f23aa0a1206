/*
 * Tests the session's memory pool, first its size arithmetic and owner tags as plain functions,
 * then its behaviour inside a live session. The session tests take and give back memory, look up
 * the block record behind a pointer, and check its size, kind, owner and data, or read what
 * reached the log and the host messages. Released blocks normally stay in the pool for reuse, so
 * what one step gives back decides what the next one gets, and the order of takes and gives
 * matters. Tests of start-up settings or of session end replace or destroy the fixture's session.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "platform/memory.h"
#include "session/options.h"
#include "session/pool.h"
#include "session_fixture.h"

namespace {

// __LINE__ expands inside the helpers, so blocks from Take all carry one line number; tests that
// check the owner call KavelAllocate with a line and file of their own.
class PoolTest : public LiveSessionFixture {
 protected:
  void* Take(uint32_t size) { return KavelAllocate(S(), __LINE__, "pool_test.cpp", size, 0); }
  void Give(void* p) { KavelDeallocate(S(), __LINE__, "pool_test.cpp", p); }
};

// There is no class between 32 and 128, so 33 already costs 128 bytes. One byte maps to itself,
// and 0 is the answer for sizes without a class: zero and anything above 65,406.
TEST(PoolSizes, RequestSizesMapToTheirClasses) {
  struct Case {
    uint32_t request, size_class;
  } cases[] = {
      {2, 32},         {32, 32},        {33, 128},       {129, 256},      {256, 256},
      {257, 512},      {300, 512},      {1000, 1024},    {4096, 4096},    {4097, 6144},
      {5000, 6144},    {16384, 16384},  {16385, 32768},  {20000, 32768},  {49152, 49152},
      {49153, 65406},  {50000, 65406},  {65406, 65406},
  };
  for (const Case& c : cases) EXPECT_EQ(PoolSizeClass(c.request), c.size_class) << c.request;
  EXPECT_EQ(PoolSizeClass(1), 1u);
  EXPECT_EQ(PoolSizeClass(0), 0u);
  EXPECT_EQ(PoolSizeClass(65407), 0u);
}

// Ordinary sizes go up to a multiple of 16,384: 70,000 becomes 5 * 16,384 = 81,920. The result
// 4294959104 below is a multiple of 2,048 but not of 16,384, so it shows the finer step in use.
// Rounding UINT32_MAX up in 32 bits would wrap to a small number, hence the 0.
TEST(PoolSizes, LargeRequestsRoundUpAndNeverShrinkBelowTheRequest) {
  EXPECT_EQ(PoolLargeSize(70000), 81920u);
  EXPECT_EQ(PoolLargeSize(65407), 65536u);
  EXPECT_EQ(PoolLargeSize(16384u * 100), 16384u * 100);
  // Near the cap the rounding is by 2,048 and never passes the cap.
  EXPECT_EQ(PoolLargeSize(kPoolLargeCap - 10000), 4294959104u);
  EXPECT_EQ(PoolLargeSize(kPoolLargeCap - 100), kPoolLargeCap);
  EXPECT_EQ(PoolLargeSize(kPoolLargeCap), kPoolLargeCap);
  // Above the cap there is no block big enough.
  EXPECT_EQ(PoolLargeSize(kPoolLargeCap + 1), 0u);
  EXPECT_EQ(PoolLargeSize(UINT32_MAX), 0u);
}

// A tag holds nine characters and a terminator. A name that fits is kept whole, extension
// included; a longer one loses its extension first and then keeps its last nine characters, so
// "averylongname.h" becomes "averylongname" and then "ylongname".
TEST(PoolSizes, OwnerTagsKeepTheEndOfTheFileName) {
  struct Case {
    const char* file;
    const char* tag;
  } cases[] = {
      {"c:\\dev\\kavelmem.cpp", "\\kavelmem"},
      {"/work/session/session/pool.cpp", "sion/pool"},
      {"pool.cpp", "pool.cpp"},
      {"short.h", "short.h"},
      {"averylongname.h", "ylongname"},
      {"JSONresult", "SONresult"},
      {"ActOnText", "ActOnText"},
      {"abcdefghijkl", "defghijkl"},
      {"", "?"},
  };
  for (const Case& c : cases) {
    char tag[10];
    PoolOwnerTag(c.file, tag);
    EXPECT_STREQ(tag, c.tag) << c.file;
  }
}

TEST_F(PoolTest, BlocksHaveTheClassSizeAndLiveWhereTheSizeSays) {
  struct Case {
    uint32_t request, size;
    uint16_t kind;
  } cases[] = {
      {33, 128, kBlockMemObject},   {300, 512, kBlockMemObject},
      {5000, 6144, kBlockMemObject}, {20000, 32768, kBlockMemObject},
      {50000, 65406, kBlockMemObject}, {65406, 65406, kBlockMemObject},
      {70000, 81920, kBlockHeap},
  };
  // Left free, it would answer the 20,000 request: class 32,768 doubled is 65,536, which reaches
  // 65,406, and the size check would see 65,406 instead of 32,768.
  Take(kSegmentSize);  // the session's first free segment would serve the half rule
  for (const Case& c : cases) {
    void* p = Take(c.request);
    ASSERT_NE(p, nullptr);
    MemoryBlock* block = BlockOf(S(), p);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->size, c.size) << c.request;
    EXPECT_EQ(block->kind, c.kind) << c.request;
    EXPECT_EQ(block->one_segment, c.size <= kSegmentSize ? 1 : 0);
    std::memset(p, 0xAB, c.request);  // the whole request is usable
  }
}

// Sizes run up to 90,001, so segment and heap blocks share the one list. A walk for a fit can stop
// at the first block that is too small only because of this order.
TEST_F(PoolTest, ListStaysOrderedLargestFirst) {
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) Take(2 + random() % 90000);
  std::vector<MemoryBlock*> blocks = PoolBlocks(S());
  for (size_t i = 1; i < blocks.size(); ++i) EXPECT_GE(blocks[i - 1]->size, blocks[i]->size);
}

TEST_F(PoolTest, OneByteRequestsShareTheConstantEmptyText) {
  void* one = Take(1);
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(*static_cast<char*>(one), '\0');
  EXPECT_EQ(Take(1), one);
  EXPECT_EQ(KavelAllocateString(S(), __LINE__, "t", "", 0), one);
  Give(one);  // ignored, nothing reported
  EXPECT_EQ(NewLog(), "");
  EXPECT_EQ(Take(1), one);
}

// The shared empty text is its session's: a caller that writes into its one
// byte changes no other session's empty texts (a host runs one session per
// thread).
TEST_F(PoolTest, TheConstantEmptyTextIsTheSessionsOwn) {
  char* one = static_cast<char*>(Take(1));
  ASSERT_NE(one, nullptr);
  // Lives until the end of the test, so both empty texts exist at once and the pointer comparison
  // means something.
  RAZAviZiredod other;
  char* others = KavelAllocateString(&other, __LINE__, "t", "", 0);
  ASSERT_NE(others, nullptr);
  EXPECT_NE(others, one);
  *one = 'x';
  EXPECT_EQ(*others, '\0') << "another session's empty text stays empty";
  *one = '\0';
}

// The half rule serves only classes above 512; smaller ones need an exact fit. That is why 256 is
// refused a 512 block although it is exactly half of it.
TEST_F(PoolTest, FreedBlocksAreReusedByExactClassOrByTheHalfRule) {
  void* b512 = Take(512);
  Give(b512);
  EXPECT_NE(Take(200), b512);  // class 256 takes only exact fits
  EXPECT_EQ(Take(300), b512);

  void* b2048 = Take(2048);
  void* b4096 = Take(4096);
  Give(b4096);
  // A quarter of the block would do only after more than 200 free blocks were examined. The new
  // block stays in use, so it cannot win as an exact fit for the next request of 1,000.
  void* other = Take(1000);  // class 1,024 is less than half of 4,096
  EXPECT_NE(other, b4096);
  Give(b2048);
  EXPECT_EQ(Take(1000), b2048);  // but at least half of 2,048
}

// By size alone the half rule would accept the free block, since 65,406 is more than half of
// 81,920. The one-segment limit is what keeps it out.
TEST_F(PoolTest, OneSegmentRequestsNeverTakeAFreeHeapBlock) {
  void* heap = Take(70000);
  Give(heap);
  void* segment = Take(65406);
  EXPECT_NE(segment, heap);
  EXPECT_EQ(BlockOf(S(), segment)->kind, kBlockMemObject);
  EXPECT_EQ(Take(70000), heap);  // a large request does reuse it
}

TEST_F(PoolTest, TakenBlocksCarryTheirOwnerAndReleasedOnesDoNot) {
  void* p = KavelAllocate(S(), 123, "/src/session/kavelmem.cpp", 100, 0);
  MemoryBlock* block = BlockOf(S(), p);
  EXPECT_STREQ(block->owner, "/kavelmem");
  EXPECT_EQ(block->line, 123);
  EXPECT_EQ(block->session, S());
  KavelDeallocate(S(), 1, "x.cpp", p);
  EXPECT_STREQ(block->owner, "");
  EXPECT_EQ(block->line, 0);
  EXPECT_EQ(block->data, p);  // kept locked for the next use
}

// Requests of 100 and 40 both have class 128, so the second take reuses the first block. Clearing
// only the 40 requested bytes would leave 0xEE in the rest.
TEST_F(PoolTest, ZeroFlagClearsTheWholeClassOfAReusedBlock) {
  auto* p = static_cast<unsigned char*>(Take(100));
  std::memset(p, 0xEE, 128);
  Give(p);
  auto* again = static_cast<unsigned char*>(KavelAllocate(S(), 1, "z.cpp", 40, 1));
  ASSERT_EQ(again, p);
  for (int i = 0; i < 128; ++i) ASSERT_EQ(again[i], 0) << i;
}

// A block made for a zeroing take is not filled again: it must come zero
// from its memory, whether platform memory (one segment) or the heap.
TEST_F(PoolTest, ZeroFlagClearsANewBlockOfEitherKind) {
  for (const uint32_t size : {100u, 65406u, 70000u, 300000u}) {
    auto* p = static_cast<unsigned char*>(KavelAllocate(S(), 1, "z.cpp", size, 1));
    ASSERT_NE(p, nullptr) << size;
    const uint32_t whole = BlockOf(S(), p)->size;
    for (uint32_t i = 0; i < whole; ++i) ASSERT_EQ(p[i], 0) << size << " at " << i;
    std::memset(p, 0xEE, whole);  // left dirty for the next take of the size
    Give(p);
    // An exact fit is taken at once, so the dirty block comes back, and this time the pool has to
    // clear it itself.
    auto* again = static_cast<unsigned char*>(KavelAllocate(S(), 1, "z.cpp", size, 1));
    ASSERT_EQ(again, p) << size;
    for (uint32_t i = 0; i < whole; ++i) ASSERT_EQ(again[i], 0) << size << " at " << i;
  }
}

// The 70,000 bytes are refused only by KavelAllocateBlock; KavelAllocate serves that size from the
// heap.
TEST_F(PoolTest, BadArgumentsGiveNull) {
  EXPECT_EQ(KavelAllocate(nullptr, 1, "f", 10, 0), nullptr);
  EXPECT_EQ(KavelAllocate(S(), 1, nullptr, 10, 0), nullptr);
  EXPECT_EQ(KavelAllocate(S(), 1, "f", 0, 0), nullptr);
  EXPECT_EQ(KavelAllocateBlock(S(), 1, "f", 70000, 0), nullptr);  // one segment at most
  EXPECT_EQ(KavelAllocateString(nullptr, 1, "f", "x", 0), nullptr);
  EXPECT_EQ(KavelAllocateString(S(), 1, "f", nullptr, 0), nullptr);
}

// PoolLargeSize answers 0 for both requests, which must end in null, a log entry and a host
// message. The log gives the size as requested.
TEST_F(PoolTest, RequestAboveTheCapFailsInsteadOfGivingASmallerBlock) {
  EXPECT_EQ(Take(UINT32_MAX), nullptr);
  EXPECT_EQ(Take(kPoolLargeCap + 1), nullptr);
  std::string log = NewLog();
  EXPECT_NE(log.find("Tarno: Unable to successfully allocate 4294967295 bytes of memory"),
            std::string::npos);
  EXPECT_NE(log.find("Tarno: Memory allocation error at"), std::string::npos);
  ASSERT_FALSE(Messages().empty());
  EXPECT_EQ(Messages().back(), "Tarno: Memory allocation error|6");
}

// A length of 0 copies the whole text, a shorter one cuts it and a longer one pads with zeros.
// "hi" with length 6 fills 7 bytes with its terminator, which fall in class 32.
TEST_F(PoolTest, StringCopiesAreTerminatedAndPadded) {
  char* whole = KavelAllocateString(S(), 1, "s.cpp", "hello", 0);
  EXPECT_STREQ(whole, "hello");
  char* cut = KavelAllocateString(S(), 1, "s.cpp", "hello", 3);
  EXPECT_STREQ(cut, "hel");
  char* padded = KavelAllocateString(S(), 1, "s.cpp", "hi", 6);
  EXPECT_EQ(std::memcmp(padded, "hi\0\0\0\0\0", 7), 0);
  EXPECT_EQ(BlockOf(S(), padded)->size, 32u);
}

// An empty value and a missing name both give null, so callers cannot tell them apart. Quotes are
// not part of the copy, and "other=" finds "Other=", so case does not matter in that lookup.
TEST_F(PoolTest, OptionValuesAreCopiedOrAbsent) {
  const char* options = "Name='a b' Empty= Other=x";
  char* value = KavelAllocateOptionValue(S(), 1, "o.cpp", options, "Name=");
  EXPECT_STREQ(value, "a b");
  EXPECT_EQ(KavelAllocateOptionValue(S(), 1, "o.cpp", options, "Empty="), nullptr);
  EXPECT_EQ(KavelAllocateOptionValue(S(), 1, "o.cpp", options, "Missing="), nullptr);

  const char* names[4];
  uint16_t lengths[4];
  uint16_t count = SplitOptions(options, names, lengths, 4);
  EXPECT_STREQ(KavelAllocatePairValue(S(), 1, "o.cpp", names, lengths, count, "other="), "x");
  EXPECT_EQ(KavelAllocatePairValue(S(), 1, "o.cpp", names, lengths, count, "Empty="), nullptr);
}

// A release needs the exact pointer that was handed out. An address 40 bytes into the block is
// refused, but the report names the block around it, with its class size of 512 and not the 500
// requested.
TEST_F(PoolTest, ForeignPointerIsReportedWithTheBlockItMayBelongTo) {
  char* p = static_cast<char*>(KavelAllocate(S(), 321, "owner.cpp", 500, 0));
  Give(p + 40);
  std::string log = NewLog();
  EXPECT_NE(log.find("attempted to deallocate a pointer not allocated through system."),
            std::string::npos);
  EXPECT_NE(log.find("1) Might be related to item of size 512 allocated at line 321 in file owner.cpp"),
            std::string::npos);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0], "Attempted to deallocate a pointer not allocated through system.|6");
  EXPECT_TRUE(BlockInUse(BlockOf(S(), p)));  // nothing was freed

  int local = 0;
  Give(&local);  // a pointer of nobody's: reported, never fatal
  EXPECT_EQ(Messages().size(), 2u);
}

// The released block keeps its data pointer, so the pool still recognises p and can tell a
// repeated release from a foreign pointer.
TEST_F(PoolTest, SecondReleaseIsReportedAndCannotFreeTheNextOwnersBlock) {
  void* p = Take(100);
  Give(p);
  Give(p);  // already free: reported, nothing changes
  EXPECT_NE(NewLog().find("attempted to deallocate a pointer that was already released."),
            std::string::npos);
  EXPECT_EQ(Messages().size(), 1u);
  void* reused = Take(100);
  EXPECT_EQ(reused, p);
  EXPECT_TRUE(BlockInUse(BlockOf(S(), reused)));
}

// The variables must be set before the new session is constructed, so the fixture's own is dropped
// first. EXPECT lets the test run on after a failure and reach the unsetenv calls; an ASSERT would
// return early and leave both settings to later tests.
TEST_F(PoolTest, ReleasedBlocksAreUnlockedWhenReleaseMemoryIsSet) {
  session_.reset();
  setenv("RavelmontReleaseMemory", "1", 1);
  setenv("RavelmontOldMemoryModel", "1", 1);
  session_ = std::make_unique<RAZAviZiredod>();
  EXPECT_EQ(S()->Globals->keep_locked, 0);
  void* p = Take(100);
  MemoryBlock* block = BlockOf(S(), p);
  EXPECT_EQ(block->kind, kBlockMemHandle);
  Give(p);
  EXPECT_EQ(block->data, nullptr);
  Give(p);  // the pool no longer knows the pointer
  EXPECT_NE(NewLog().find("not allocated through system"), std::string::npos);
  void* again = Take(100);
  EXPECT_EQ(BlockOf(S(), again), block);  // locked again on reuse
  unsetenv("RavelmontReleaseMemory");
  unsetenv("RavelmontOldMemoryModel");
}

// Ten free segments hold 654,060 bytes, below the limit of 1,962,180, so the first pass removes
// nothing. The second asks for all free blocks and leaves only the one in use.
TEST_F(PoolTest, FreeUpExcessKeepsASmallPoolAndFreeAllKeepsBlocksInUse) {
  std::vector<void*> blocks;
  for (int i = 0; i < 10; ++i) blocks.push_back(Take(65406));
  void* kept = Take(65406);
  for (void* p : blocks) Give(p);
  const size_t before = PoolBlocks(S()).size();
  KavelFreeUpExcess(S(), 0, 4096);
  EXPECT_EQ(PoolBlocks(S()).size(), before);
  KavelFreeUpExcess(S(), 1, 0);
  ASSERT_EQ(PoolBlocks(S()).size(), 1u);
  EXPECT_EQ(PoolBlocks(S())[0]->data, kept);
}

// The byte limit equals 30 segments of 65,406; 40 of them hold 2,616,240.
TEST_F(PoolTest, FreeUpExcessWithoutFreeAllActsOnlyAboveItsLimits) {
  std::vector<void*> blocks;
  for (int i = 0; i < 40; ++i) blocks.push_back(Take(65406));
  void* in_use = Take(100);
  for (void* p : blocks) Give(p);
  // 40 free segments hold more than 1,962,180 bytes: with a cutoff the pass
  // keeps them; without one they all go.
  KavelFreeUpExcess(S(), 0, 4096);
  EXPECT_EQ(FreeBlockCount(S()), 40u);
  KavelFreeUpExcess(S(), 0, 0);
  EXPECT_EQ(FreeBlockCount(S()), 0u);
  EXPECT_NE(BlockOf(S(), in_use), nullptr);

  // More than 1,500 free blocks go whatever their size.
  blocks.clear();
  // These blocks of class 32 total only 51,200 bytes, so it is their number that sets off the
  // pass.
  for (int i = 0; i < 1600; ++i) blocks.push_back(Take(20));
  for (void* p : blocks) Give(p);
  KavelFreeUpExcess(S(), 0, 4096);
  EXPECT_EQ(FreeBlockCount(S()), 0u);
}

// The count of 150 is chosen with care: more than 100 examined blocks trigger the clean-up, while
// more than 200 would let the quarter rule hand out a 4,096 block for class 1,024.
TEST_F(PoolTest, ManyUnfittingFreeBlocksAreDroppedBeforeANewOne) {
  std::vector<void*> blocks;
  for (int i = 0; i < 150; ++i) blocks.push_back(Take(4096));
  for (void* p : blocks) Give(p);
  const size_t live_before = plat::MemLiveCount();
  Take(600);  // class 1,024 fits none of them
  EXPECT_EQ(FreeBlockCount(S()), 0u);
  EXPECT_LT(plat::MemLiveCount(), live_before);
}

// The starting count is read while the session already owns its first block, so a complete release
// ends one below it. The one-byte take checks that the shared empty text leaves nothing behind
// either.
TEST_F(PoolTest, SessionEndReleasesEveryBlockAndNamesTheOnesInUse) {
  const size_t live_before = plat::MemLiveCount();
  KavelAllocate(S(), 77, "leaky.cpp", 300, 0);
  KavelAllocate(S(), 78, "leaky.cpp", 100000, 0);
  Take(1);
  EXPECT_GT(plat::MemLiveCount(), live_before);
  session_.reset();
  std::string log = NewLog();
  EXPECT_NE(log.find("KavelDeallocate all: Freeing item of size 512 allocated at line 77 in file leaky.cpp"),
            std::string::npos);
  EXPECT_NE(log.find("Freeing item of size 114688 allocated at line 78"), std::string::npos);
  EXPECT_EQ(plat::MemLiveCount(), live_before - 1);  // the session's first block went too
}

// The fixed seed repeats the same sequence on each run. At 400 live pointers one is given back
// before the next take, so the number never passes 400. One-byte requests put the same shared
// pointer in the list many times, and releasing it repeatedly must stay silent. The empty log at
// the end shows that no release was reported as foreign or repeated.
TEST_F(PoolTest, HundredThousandBlocksTakenAndGivenBackLeaveNothingBehind) {
  std::mt19937 random(12345);
  std::vector<void*> live;
  const uint32_t sizes[] = {1, 8, 40, 200, 700, 3000, 9000, 30000, 60000, 80000};
  for (int i = 0; i < 100000; ++i) {
    if (live.size() >= 400 || (!live.empty() && random() % 2)) {
      size_t at = random() % live.size();
      Give(live[at]);
      live[at] = live.back();
      live.pop_back();
    }
    void* p = KavelAllocate(S(), i, "churn.cpp", sizes[random() % 10], random() % 2);
    ASSERT_NE(p, nullptr);
    live.push_back(p);
  }
  for (void* p : live) Give(p);
  for (MemoryBlock* block : PoolBlocks(S())) EXPECT_FALSE(BlockInUse(block));
  EXPECT_EQ(NewLog(), "");
}

}  // namespace
