/*
 * Checks how composite values are split into records: reading one header, walking a value in
 * memory, and walking a file. The Collect callback stores every record's signature, length and
 * offset in a Collector, which the tests then inspect. Offsets are measured from the Collector's
 * base, so Walk sets that before each run. Hand-built values cover good and corrupt input, random
 * bytes cover the rest, and fixture notes confirm that real values are walked to their end.
 */
#include "platform/composite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "fixture_notes.h"
#include "platform/status.h"
#include "store_test_support.h"

using namespace plat;

namespace {

struct Seen {
  uint16_t signature;
  uint32_t length;
  size_t offset;
};

struct Collector {
  const char* base = nullptr;
  std::vector<Seen> records;
  // Collect answers 1234 once this many records are in; SIZE_MAX lets the walk run on.
  size_t stop_after = SIZE_MAX;
};

[[nodiscard]] STATUS Collect(void* ctx, const char* record, uint16_t signature, uint32_t length) {
  auto* c = static_cast<Collector*>(ctx);
  // The pointer must lie in the buffer that base points to, or the offset means nothing.
  c->records.push_back({signature, length, static_cast<size_t>(record - c->base)});
  return c->records.size() >= c->stop_after ? 1234 : NOERROR;
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

[[nodiscard]] STATUS Walk(const std::string& value, Collector* c) {
  c->base = value.data();
  // Only the records are cleared; stop_after stays, so a test can set it before calling Walk.
  c->records.clear();
  return CompositeEnumerate(value.data(), static_cast<uint32_t>(value.size()), Collect, c);
}

}  // namespace

TEST(Composite, ReadsTheThreeHeaderForms) {
  struct Case {
    std::string bytes;
    bool ok;
    uint16_t signature;
    uint32_t length, header;
  } cases[] = {
      {Bytes({0x81, 0x02}), true, 0x81, 2, 2},                          // byte form
      {Bytes({0xA3, 0x10}), true, 0xA3, 16, 2},
      {Bytes({0x85, 0xFF, 0x0C, 0x00}), true, 0xFF85, 12, 4},          // word form
      {Bytes({0x85, 0xFF, 0x0C}), false, 0, 0, 0},
      {Bytes({0x10, 0x00, 0x06, 0x00, 0x01, 0x00}), true, 0x10, 65542, 6},  // long form
      {Bytes({0x10, 0x00, 0x06, 0x00, 0x01}), false, 0, 0, 0},
      {Bytes({0x81}), false, 0, 0, 0},
  };
  // The second byte picks the form: 0xFF means a 16-bit length follows, 0x00 a 32-bit one, and any
  // other value is the length itself. Numbers are little-endian, so 06 00 01 00 gives 0x00010006,
  // or 65542. The header alone has to be there: A3 10 passes with length 16 although only 2 bytes
  // are given.
  for (const auto& c : cases) {
    uint16_t sig = 0;
    uint32_t len = 0, header = 0;
    const bool ok = ReadRecordHeaderRaw(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()),
                                        &sig, &len, &header);
    EXPECT_EQ(ok, c.ok);
    // The outputs are compared only after success.
    if (!ok) continue;
    EXPECT_EQ(sig, c.signature);
    EXPECT_EQ(len, c.length);
    EXPECT_EQ(header, c.header);
  }
}

TEST(Composite, WalksRecordsSkippingPadBytes) {
  // byte-form paragraph (2), word-form text of odd length 9 + pad, long-form
  // record of 7 bytes without its pad at the very end.
  std::string value = Bytes({0x81, 0x02});
  // Length 9 is odd, so the record takes 10 bytes with its pad and the next one starts at 2 + 10 =
  // 12. The reported length stays 9.
  value += Bytes({0x85, 0xFF, 0x09, 0x00, 1, 0, 0, 10, 'x', 0});
  value += Bytes({0x20, 0x00, 0x07, 0x00, 0x00, 0x00, 'z'});
  Collector c;
  ASSERT_EQ(Walk(value, &c), NOERROR);
  ASSERT_EQ(c.records.size(), 3u);
  EXPECT_EQ(c.records[0].signature, 0x81);
  EXPECT_EQ(c.records[1].signature, 0xFF85);
  EXPECT_EQ(c.records[1].length, 9u);
  EXPECT_EQ(c.records[1].offset, 2u);
  EXPECT_EQ(c.records[2].signature, 0x20);
  EXPECT_EQ(c.records[2].offset, 12u);
  // An empty value is valid and calls the callback for nothing.
  EXPECT_EQ(Walk("", &c), NOERROR);
  EXPECT_TRUE(c.records.empty());

  c.stop_after = 2;
  EXPECT_EQ(Walk(value, &c), 1234);  // the callback's status stops the walk
  EXPECT_EQ(c.records.size(), 2u);
}

TEST(Composite, CorruptRecordsGiveCorruptValue) {
  const std::string good = Bytes({0x81, 0x02});
  const std::string cases[] = {
      good + Bytes({0x85, 0xFF, 0x10, 0x00, 1, 2}),  // longer than what remains
      good + Bytes({0x85, 0xFF, 0x00, 0x00}),        // zero length
      good + Bytes({0x85, 0xFF, 0x03, 0x00}),        // shorter than its header
      good + Bytes({0x20, 0x00, 0x00, 0x00, 0x00, 0x00}),
      good + Bytes({0x20, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}),
      good + Bytes({0x81, 0x01}),                    // byte form shorter than 2
      good + Bytes({0x81}),                          // header cut off
  };
  // Every case starts with a good 2-byte record, so a count of 1 shows that the good record was
  // handed out and the bad one was not.
  for (const auto& value : cases) {
    Collector c;
    EXPECT_EQ(Walk(value, &c), ERR_CORRUPT_VALUE);
    EXPECT_EQ(c.records.size(), 1u);
  }
  Collector c;
  // A null value with a nonzero length, or a missing callback, is refused as an argument and not
  // reported as corrupt.
  EXPECT_EQ(CompositeEnumerate(nullptr, 4, Collect, &c), ERR_BAD_ARGUMENT);
  EXPECT_EQ(CompositeEnumerate(good.data(), 2, nullptr, &c), ERR_BAD_ARGUMENT);
}

TEST(Composite, FuzzedValuesGiveAStatusNeverACrash) {
  // The fixed seed gives the same values on every run.
  std::mt19937 rng(2026);
  for (int i = 0; i < 20000; ++i) {
    // Lengths run from 0 to 47. About one byte in five is forced to 0xFF, which makes word-form
    // headers far more common than chance would.
    std::vector<char> value(rng() % 48);
    for (auto& b : value) b = static_cast<char>(rng() % 5 == 0 ? 0xFF : rng());
    Collector c;
    // An empty vector may give a null pointer here, so null with length 0 must not be answered
    // with ERR_BAD_ARGUMENT.
    c.base = value.data();
    const STATUS status =
        CompositeEnumerate(value.data(), static_cast<uint32_t>(value.size()), Collect, &c);
    ASSERT_TRUE(status == NOERROR || status == ERR_CORRUPT_VALUE);
    // No record may reach past the end of the value, even when the walk ends in an error.
    for (const auto& r : c.records) ASSERT_LE(r.offset + r.length, value.size());
  }
}

class CompositeFile : public store_test::StoreTest {};

TEST_F(CompositeFile, ReadsCdFiles) {
  const std::filesystem::path dir = data_dir_;
  auto write = [&](const char* name, const std::string& bytes) {
    // The temporary stream is destroyed at the end of this statement, so the file is written and
    // closed before its path is returned.
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return (dir / name).string();
  };
  Collector c;
  const std::string records = Bytes({0x81, 0x02, 0x85, 0xFF, 0x04, 0x00});
  // The two leading bytes 01 00 come before the first record and are not handed out as one.
  std::string path = write("good.cd", Bytes({0x01, 0x00}) + records);
  c.base = nullptr;
  EXPECT_EQ(CompositeEnumerateFile(path.c_str(), Collect, &c), NOERROR);
  ASSERT_EQ(c.records.size(), 2u);
  EXPECT_EQ(c.records[1].signature, 0xFF85);
  // Other leading bytes are refused even though the same valid records follow. A file too short to
  // hold both bytes is corrupt as well, while a missing one gives ERR_IO.
  path = write("text.cd", Bytes({0x00, 0x05}) + records);
  EXPECT_EQ(CompositeEnumerateFile(path.c_str(), Collect, &c), ERR_CORRUPT_VALUE);
  path = write("short.cd", Bytes({0x01}));
  EXPECT_EQ(CompositeEnumerateFile(path.c_str(), Collect, &c), ERR_CORRUPT_VALUE);
  EXPECT_EQ(CompositeEnumerateFile((dir / "missing.cd").c_str(), Collect, &c), ERR_IO);
}

// Every composite value of the real notes walks to its last byte.
TEST(Composite, RealCompositeValuesWalkToTheirEnd) {
  auto items = plat_test::FixtureItems([](const std::string&, int type) { return type == 1; });
  if (items.empty()) GTEST_SKIP() << "no fixture notes (TARNO_FIXTURES_DIR)";
  size_t record_count = 0;
  for (const auto& item : items) {
    SCOPED_TRACE(item.note + " " + item.name);
    Collector c;
    ASSERT_EQ(Walk(item.value, &c), NOERROR);
    if (item.value.empty()) continue;
    ASSERT_FALSE(c.records.empty());
    const Seen& last = c.records.back();
    // An odd last length is rounded up for its pad. The sum may then pass the size by one, since
    // the final pad can be absent, hence "at least" and not "equal".
    EXPECT_GE(last.offset + last.length + (last.length & 1), item.value.size());
    record_count += c.records.size();
  }
  EXPECT_GT(record_count, items.size());
}
