// The input/output layer beneath minizip: how a memory stream grows, reads,
// seeks and closes.
#include <cstring>
#include <ostream>

#include "tests/zip/zip_test_support.h"
#include "zip/zip_io.h"

namespace ziptest {
namespace {

// A storage being written in memory: capacity 16,384, nothing written yet.
class MemoryStream : public ::testing::Test {
 protected:
  MemoryStream() : storage_(&session_) {
    EXPECT_EQ(storage_.OpenZipForWriting(0, nullptr), 0);
    EXPECT_EQ(storage_.capacity, 16384u);
  }
  ~MemoryStream() override { storage_.CloseZipWriter(); }

  uint32_t Position() const { return uint32_t(storage_.cursor - storage_.buffer); }
  long Seek(uint64_t offset, int origin) { return ZipIOSeek(&storage_, nullptr, uLong(offset), origin); }
  uLong Write(size_t size) {
    const Bytes bytes(size, 0x5A);
    return ZipIOWrite(&storage_, nullptr, bytes.data(), size);
  }
  bool ZeroFrom(uint32_t start) const {
    for (uint32_t i = start; i < storage_.capacity; ++i)
      if (storage_.buffer[i]) return false;
    return true;
  }

  RAZAviZiredod session_;
  zipstorage storage_;
};

struct GrowthCase {
  const char* label;
  uint32_t start_position;   // reached by a seek from the start
  uint32_t start_length;     // written from position 0 first
  int operation;             // 0 write, else the origin of a seek
  uint32_t amount;           // bytes written, or the seek's offset
  uint32_t capacity;
  uint32_t length;
  uint32_t position;
};

void PrintTo(const GrowthCase& c, std::ostream* out) { *out << c.label; }

class Growth : public MemoryStream, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(Growth, GrowsByTheRule) {
  const GrowthCase& c = GetParam();
  if (c.start_length) {
    ASSERT_EQ(Write(c.start_length), c.start_length);
    ASSERT_EQ(storage_.capacity, 16384u);
  }
  ASSERT_EQ(Seek(c.start_position, ZLIB_FILEFUNC_SEEK_SET), 0);
  if (c.operation == 0) {
    EXPECT_EQ(Write(c.amount), c.amount);
  } else {
    EXPECT_EQ(Seek(c.amount, c.operation - 1), 0);
  }
  EXPECT_EQ(storage_.capacity, c.capacity);
  EXPECT_EQ(storage_.length, c.length);
  EXPECT_EQ(Position(), c.position);
  EXPECT_EQ(ZipIOTell(&storage_, nullptr), long(c.position));
  // What growth added past the length reads as zero.
  EXPECT_TRUE(ZeroFrom(storage_.length));
}

INSTANTIATE_TEST_SUITE_P(
    MemoryStream, Growth,
    ::testing::Values(
        // A small shortfall: by half the capacity.
        GrowthCase{"write_past_end", 16000, 0, 0, 4000, 24576, 20000, 20000},
        // A large one: by the whole new end.
        GrowthCase{"large_write", 0, 0, 0, 40000, 56384, 40000, 40000},
        GrowthCase{"seek_from_start", 0, 0, 1, 20000, 20000, 20000, 20000},
        // From the end: at least 1,024 bytes.
        GrowthCase{"seek_from_end", 0, 16300, 3, 100, 17408, 16400, 16400},
        // From the current position: as from the start.
        GrowthCase{"seek_from_current", 16000, 0, 2, 1000, 17408, 17000, 17000},
        // Within the capacity a seek only moves.
        GrowthCase{"seek_within", 100, 0, 2, 5000, 16384, 0, 5100},
        GrowthCase{"write_within", 0, 0, 0, 16384, 16384, 16384, 16384}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(MemoryStream, ReadIsAllOrNothing) {
  ASSERT_EQ(Write(100), 100u);
  ASSERT_EQ(Seek(0, ZLIB_FILEFUNC_SEEK_SET), 0);
  uint8_t into[128];
  EXPECT_EQ(ZipIORead(&storage_, nullptr, into, 101), 0u);
  EXPECT_EQ(Position(), 0u);
  EXPECT_EQ(ZipIORead(&storage_, nullptr, into, 100), 100u);
  EXPECT_EQ(Position(), 100u);
  EXPECT_EQ(into[99], 0x5A);
  // Nothing is read from past the length, not even within the capacity.
  ASSERT_EQ(Seek(200, ZLIB_FILEFUNC_SEEK_SET), 0);
  EXPECT_EQ(ZipIORead(&storage_, nullptr, into, 1), 0u);
}

TEST_F(MemoryStream, CloseGoesBackToTheStartAndKeepsTheData) {
  ASSERT_EQ(Write(300), 300u);
  storage_.error = 5;
  EXPECT_EQ(ZipIOClose(&storage_, nullptr), 0);
  EXPECT_EQ(ZipIOTell(&storage_, nullptr), 0);
  EXPECT_EQ(storage_.length, 300u);
  EXPECT_EQ(ZipIOError(&storage_, nullptr), 0);
}

TEST_F(MemoryStream, UnknownOriginIsRefused) {
  EXPECT_EQ(Seek(0, 3), -1);
  EXPECT_EQ(Position(), 0u);
}

// When the buffer cannot grow, neither a write nor a seek passes the
// capacity, and nothing changes.
TEST_F(MemoryStream, FailedGrowthLetsNothingPassTheCapacity) {
  ASSERT_EQ(Write(10), 10u);
  const uint8_t* buffer = storage_.buffer;
  uint8_t byte = 1;
  // The pool cannot make a block of nearly 4 GB.
  EXPECT_EQ(ZipIOWrite(&storage_, nullptr, &byte, 4294950900u), 0u);
  EXPECT_EQ(Seek(4294967280u, ZLIB_FILEFUNC_SEEK_SET), -1);
  // Past 32 bits.
  EXPECT_EQ(Seek(uint64_t(1) << 32, ZLIB_FILEFUNC_SEEK_SET), -1);
  EXPECT_EQ(Seek(UINT32_MAX, ZLIB_FILEFUNC_SEEK_END), -1);
  EXPECT_EQ(storage_.capacity, 16384u);
  EXPECT_EQ(storage_.length, 10u);
  EXPECT_EQ(Position(), 10u);
  EXPECT_EQ(storage_.buffer, buffer);
}

// A package being read is never extended by a seek: offsets come from the
// package itself.
TEST(MemoryStreamReading, SeekPastTheEndFailsWithoutGrowth) {
  RAZAviZiredod session;
  zipstorage storage(&session);
  const Bytes bytes(500, 7);
  ASSERT_EQ(storage.SetZipBuffer(bytes.data(), uint32_t(bytes.size())), 0);
  EXPECT_EQ(ZipIOSeek(&storage, nullptr, 400, ZLIB_FILEFUNC_SEEK_SET), 0);
  EXPECT_EQ(ZipIOSeek(&storage, nullptr, 0x7FFFFFF0u, ZLIB_FILEFUNC_SEEK_SET), -1);
  EXPECT_EQ(ZipIOSeek(&storage, nullptr, 200, ZLIB_FILEFUNC_SEEK_CUR), -1);
  EXPECT_EQ(ZipIOSeek(&storage, nullptr, 1, ZLIB_FILEFUNC_SEEK_END), -1);
  EXPECT_EQ(storage.capacity, 500u);
  EXPECT_EQ(storage.length, 500u);
  EXPECT_EQ(ZipIOTell(&storage, nullptr), 400);
}

TEST(FileStream, OpenModesAndSeeks) {
  testsupport::TempDataDir dir;
  RAZAviZiredod session;
  zipstorage storage(&session);
  const std::string path = dir.File("stream.bin");
  // Created for writing, then read back.
  ASSERT_NE(ZipIOOpen(&storage, path.c_str(), ZLIB_FILEFUNC_MODE_WRITE | ZLIB_FILEFUNC_MODE_READ |
                                                   ZLIB_FILEFUNC_MODE_CREATE),
            nullptr);
  EXPECT_EQ(storage.isFile, 1u);
  EXPECT_EQ(ZipIOWrite(&storage, nullptr, "abcdef", 6), 6u);
  EXPECT_EQ(ZipIOSeek(&storage, nullptr, 2, ZLIB_FILEFUNC_SEEK_SET), 0);
  EXPECT_EQ(ZipIOSeek(&storage, nullptr, 1, 7), -1);
  EXPECT_EQ(ZipIOTell(&storage, nullptr), 2);
  // A seek the C runtime refuses (before the start of the file) is a
  // failure, not a position minizip may go on writing at.
  EXPECT_EQ(ZipIOSeek(&storage, nullptr, ~uLong{0}, ZLIB_FILEFUNC_SEEK_SET), -1);
  EXPECT_EQ(ZipIOTell(&storage, nullptr), 2);
  EXPECT_EQ(ZipIOClose(&storage, nullptr), 0);
  EXPECT_EQ(storage.file, nullptr);
  ASSERT_NE(ZipIOOpen(&storage, path.c_str(), ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING), nullptr);
  char read[4] = {};
  EXPECT_EQ(ZipIOSeek(&storage, nullptr, 2, ZLIB_FILEFUNC_SEEK_END), 0);
  EXPECT_EQ(ZipIOTell(&storage, nullptr), 8);
  EXPECT_EQ(ZipIOSeek(&storage, nullptr, 3, ZLIB_FILEFUNC_SEEK_SET), 0);
  EXPECT_EQ(ZipIORead(&storage, nullptr, read, 3), 3u);
  EXPECT_STREQ(read, "def");
  ZipIOClose(&storage, nullptr);
  // A missing file opens nothing.
  EXPECT_EQ(ZipIOOpen(&storage, dir.File("none/x.zip").c_str(),
                      ZLIB_FILEFUNC_MODE_READ | ZLIB_FILEFUNC_MODE_EXISTING),
            nullptr);
}

}  // namespace
}  // namespace ziptest
