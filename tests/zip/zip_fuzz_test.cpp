// Bad packages: a seeded fuzz of cut and mutated packages through loading,
// directory reading and entry loading, and crafted packages whose sizes,
// offsets and names lie.
#include <dirent.h>

#include <cstring>
#include <random>
#include <string>

#include <minizip/zip.h>

#include "fuzz/zip_fuzz_target.h"
#include "tests/zip/zip_test_support.h"

namespace ziptest {
namespace {

// Offsets within a central directory header.
constexpr size_t kCentralCompressedSize = 20;
constexpr size_t kCentralUncompressedSize = 24;
constexpr size_t kCentralLocalOffset = 42;

size_t Find(const Bytes& bytes, const char* signature) {
  for (size_t i = 0; i + 4 <= bytes.size(); ++i)
    if (std::memcmp(bytes.data() + i, signature, 4) == 0) return i;
  return std::string::npos;
}

void Put32(Bytes& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
}

// A package whose entries carry extra-field blocks, as Info-ZIP writes them.
Bytes PackageWithExtraFields(RAZAviZiredod* session) {
  zipstorage storage(session);
  EXPECT_EQ(storage.OpenZipForWriting(0, nullptr), 0);
  const uint8_t extra[] = {0x55, 0x54, 5, 0, 1, 0, 0, 0, 0x5f, 0x75, 0x78, 11, 0, 1, 4, 0xe8, 3, 0, 0, 4, 0xe8, 3, 0, 0};
  zip_fileinfo info{};
  for (const char* name : {"images/a.gif", "index.html"}) {
    EXPECT_EQ(zipOpenNewFileInZip(storage.writer, name, &info, extra, sizeof extra, extra, sizeof extra, nullptr,
                                  Z_DEFLATED, Z_DEFAULT_COMPRESSION),
              0);
    const Bytes data = SampleBytes(900);
    EXPECT_EQ(zipWriteInFileInZip(storage.writer, data.data(), unsigned(data.size())), 0);
    EXPECT_EQ(zipCloseFileInZip(storage.writer), 0);
  }
  EXPECT_EQ(storage.CloseZipWriter(), 0);
  return BufferBytes(storage);
}

std::vector<Bytes> Seeds(RAZAviZiredod* session) {
  std::vector<Bytes> seeds;
  const std::string corpus = std::string(TARNO_SOURCE_DIR) + "/fuzz/corpus/zip";
  if (DIR* dir = opendir(corpus.c_str())) {
    while (const dirent* entry = readdir(dir))
      if (entry->d_name[0] != '.') seeds.push_back(ReadFile(corpus + "/" + entry->d_name));
    closedir(dir);
  }
  EXPECT_FALSE(seeds.empty());
  seeds.push_back(OwnZip(session, {{"mimetype", true, BytesOf("application/epub+zip")},
                                   {"dir/", false, {}},
                                   {std::string(256, 'n'), false, SampleBytes(300)},
                                   {std::string(400, 'm'), true, SampleBytes(40)},
                                   {"text/page.xhtml", false, SampleBytes(5000)}}));
  seeds.push_back(PackageWithExtraFields(session));
  return seeds;
}

Bytes Mutate(const Bytes& seed, std::mt19937& random) {
  Bytes bytes = seed;
  auto pick = [&](size_t limit) { return limit ? size_t(random() % limit) : 0; };
  switch (random() % 4) {
    case 0:  // cut short
      bytes.resize(pick(bytes.size() + 1));
      break;
    case 1:  // a few bytes changed
      for (int n = 1 + int(pick(8)); n > 0 && !bytes.empty(); --n) bytes[pick(bytes.size())] = uint8_t(random());
      break;
    case 2: {  // a size, count or offset field made extreme
      static const uint32_t extremes[] = {0, 0xFFFF, 0xFFFFFFFF, 0x7FFFFFF0, 0x80000000, 0x10000, 300};
      if (bytes.size() >= 4) {
        const size_t at = pick(bytes.size() - 3);
        const uint32_t value = extremes[pick(sizeof extremes / sizeof extremes[0])];
        if (random() & 1) Put32(bytes, at, value);
        else bytes[at] = uint8_t(value), bytes[at + 1] = uint8_t(value >> 8);
      }
      break;
    }
    default: {  // a piece repeated elsewhere
      if (bytes.size() < 2) break;
      const size_t from = pick(bytes.size());
      const size_t length = pick(bytes.size() - from) + 1;
      const Bytes piece(bytes.begin() + long(from), bytes.begin() + long(from + length));
      bytes.insert(bytes.begin() + long(pick(bytes.size())), piece.begin(), piece.end());
      break;
    }
  }
  return bytes;
}

TEST(ZipFuzz, CutAndMutatedPackagesGiveStatuses) {
  RAZAviZiredod session;
  const std::vector<Bytes> seeds = Seeds(&session);
  std::mt19937 random(20261212);
  for (const Bytes& seed : seeds) zipfuzz::ExercisePackage(&session, seed.data(), seed.size());
  for (int round = 0; round < 6000; ++round) {
    Bytes bytes = Mutate(seeds[round % seeds.size()], random);
    if (round % 3 == 0) bytes = Mutate(bytes, random);
    zipfuzz::ExercisePackage(&session, bytes.data(), bytes.size());
  }
}

class ZipCrafted : public ZipTest {
 protected:
  // Opens the bytes as a package and lists its directory.
  void Open(zipstorage& storage, const Bytes& bytes) {
    ASSERT_EQ(storage.SetZipBuffer(bytes.data(), uint32_t(bytes.size())), 0);
    ASSERT_EQ(storage.OpenZipForReading(), 0);
    storage.entries = storage.ReadZipDirectory();
    ASSERT_NE(storage.entries, nullptr);
  }
};

// A directory that claims 2 GB for a few bytes asks for no memory.
TEST_F(ZipCrafted, ClaimedSizeBeyondTheData) {
  for (const size_t field : {kCentralUncompressedSize, kCentralCompressedSize}) {
    Bytes bytes = OwnZip(&session_, {{"a.txt", false, SampleBytes(2000)}});
    Put32(bytes, Find(bytes, "PK\x01\x02") + field, 0x7FFFFFF0);
    zipstorage storage(&session_);
    Open(storage, bytes);
    EXPECT_EQ(storage.LoadZipEntry(storage.entries, 1), 1);
    EXPECT_EQ(storage.entries->data, nullptr);
    EXPECT_EQ(storage.entries->flags, zipentry::kListed);
    EXPECT_EQ(storage.capacity, bytes.size());
    storage.CloseZipReader();
  }
}

// A local header offset far past the end: the reader does not follow it
// by growing the package.
TEST_F(ZipCrafted, LocalHeaderPastTheEnd) {
  Bytes bytes = OwnZip(&session_, {{"a.txt", true, BytesOf("abc")}});
  Put32(bytes, Find(bytes, "PK\x01\x02") + kCentralLocalOffset, 0x7FFFFFF0);
  zipstorage storage(&session_);
  Open(storage, bytes);
  EXPECT_EQ(storage.LoadZipEntry(storage.entries, 1), 1);
  EXPECT_EQ(storage.capacity, bytes.size());
  storage.CloseZipReader();
}

// Stored bytes that do not match their CRC are not loaded.
TEST_F(ZipCrafted, DataThatFailsItsCheck) {
  Bytes bytes = OwnZip(&session_, {{"a.txt", true, BytesOf("abcdef")}});
  bytes[Find(bytes, "abcdef")] = 'X';
  zipstorage storage(&session_);
  Open(storage, bytes);
  EXPECT_EQ(storage.LoadZipEntry(storage.entries, 1), 1);
  EXPECT_EQ(storage.entries->data, nullptr);
  storage.CloseZipReader();
}

// Names are listed with a buffer of 256 bytes: longer ones are cut, and
// names that fill it are not located.
TEST_F(ZipCrafted, LongNames) {
  const std::string fits(255, 'a');
  const std::string fills(256, 'b');
  const std::string longer(300, 'c');
  const Bytes bytes = OwnZip(&session_, {{fits, false, BytesOf("1")}, {fills, false, BytesOf("2")}, {longer, false, BytesOf("3")}});
  zipstorage storage(&session_);
  Open(storage, bytes);
  EXPECT_EQ(EntryNames(storage.entries), (std::vector<std::string>{fits, fills, longer.substr(0, 256)}));
  zipentry* entry = storage.entries;
  EXPECT_EQ(storage.LoadZipEntry(entry, 1), 0);
  EXPECT_EQ(storage.LoadZipEntry(entry->next, 1), 2);
  EXPECT_EQ(storage.LoadZipEntry(entry->next->next, 1), 2);
  storage.CloseZipReader();
}

}  // namespace
}  // namespace ziptest
