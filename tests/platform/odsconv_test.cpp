/*
 * Checks the sizes OdsLength gives for numbered structure types and the copying that OdsReadMemory
 * and OdsWriteMemory do by those sizes. Listed sizes and small buffers come first; the last test
 * then steps through stored view formats and collations, where a wrong size would put a later read
 * on the wrong word. That last test is skipped when no view fixtures are found.
 */
#include "platform/odsconv.h"

#include <gtest/gtest.h>

#include <cstring>

#include "fixture_notes.h"
#include "platform/attach.h"

using namespace plat;

namespace {

// Copies the two bytes because at may be odd. It checks no bounds, so the caller must make sure
// that at + 2 lies within the bytes.
uint16_t Word(const std::string& bytes, size_t at) {
  uint16_t w = 0;
  std::memcpy(&w, bytes.data() + at, 2);
  return w;
}

}  // namespace

TEST(OdsConv, CanonicalSizesOfStructureTypes) {
  // A size of 0 is the answer for types without a fixed structure, such as 9999. The entry for 58
  // is tied to sizeof(FILEOBJECT), so padding in that struct would fail here.
  struct Case {
    uint16_t type, size;
  } cases[] = {{0, 2},     {110, 70},  {113, 8},  {176, 14}, {631, 26}, {33, 40},
               {15, 8},    {58, static_cast<uint16_t>(sizeof(FILEOBJECT))},
               {639, 20},  {115, 4},   {116, 4},  {174, 288}, {620, 270}, {912, 32},
               {117, 43},  {29, 10},   {43, 38},  {428, 46}, {707, 66},  {59, 6},
               {60, 7},    {1, 4},     {2, 0},    {9999, 0}, {65535, 0}};
  for (const auto& c : cases) EXPECT_EQ(OdsLength(c.type), c.size) << c.type;
}

TEST(OdsConv, ReadAndWriteCopyAndAdvance) {
  char source[64];
  for (int i = 0; i < 64; ++i) source[i] = static_cast<char>(i);
  const void* src = source;
  char out[64] = {};
  OdsReadMemory(&src, 113, out, 3);  // three 8-byte text-record headers
  // The pointer is passed by address and moves past what was read, 3 * 8 = 24 bytes. The zero at
  // out[24] shows that nothing more was written.
  EXPECT_EQ(static_cast<const char*>(src), source + 24);
  EXPECT_EQ(std::memcmp(out, source, 24), 0);
  EXPECT_EQ(out[24], 0);
  OdsReadMemory(&src, 9999, out, 1);  // unknown: nothing read, nothing skipped
  EXPECT_EQ(static_cast<const char*>(src), source + 24);

  char target[64] = {};
  void* dst = target;
  OdsWriteMemory(&dst, 0, source + 10, 1);
  OdsWriteMemory(&dst, 639, source, 1);
  // Two bytes for type 0 and 20 for type 639 put the second structure at offset 2 and the end at
  // 22.
  EXPECT_EQ(static_cast<char*>(dst), target + 22);
  EXPECT_EQ(target[0], 10);
  EXPECT_EQ(target[1], 11);
  EXPECT_EQ(std::memcmp(target + 2, source, 20), 0);
  EXPECT_EQ(target[22], 0);
}

// Real view designs: walking "$ViewFormat" by these sizes lands every
// length word where the next structure says it is.
TEST(OdsConv, SizesWalkRealViewFormatsAndCollations) {
  auto views = plat_test::FixtureItems(
      [](const std::string& name, int type) { return type == 5 && name == "$ViewFormat"; });
  if (views.empty()) GTEST_SKIP() << "no fixture notes (TARNO_FIXTURES_DIR)";
  for (const auto& item : views) {
    SCOPED_TRACE(item.note);
    const std::string& v = item.value;
    ASSERT_GE(v.size(), OdsLength(29));
    const uint16_t columns = Word(v, 2);
    size_t at = OdsLength(29);
    size_t variable = 0;
    // The fixed parts of all columns stand together, and their variable data follows as one run.
    // The four length words of each column are therefore summed here and skipped once after the
    // loop.
    for (uint16_t c = 0; c < columns; ++c, at += OdsLength(30)) {
      ASSERT_LE(at + OdsLength(30), v.size());
      EXPECT_EQ(Word(v, at), 0x4356);  // column signature
      variable += Word(v, at + 4) + Word(v, at + 6) + Word(v, at + 8) + Word(v, at + 10);
    }
    at += variable;
    ASSERT_LE(at + OdsLength(43), v.size());
    EXPECT_EQ(Word(v, at), OdsLength(43));
    at += OdsLength(43) + static_cast<size_t>(columns) * OdsLength(428);
    // The value may end after the per-column structures, so the next length word is checked only
    // if it is there.
    if (at + 2 <= v.size()) {
      EXPECT_EQ(Word(v, at), OdsLength(707));
    }
  }
  auto collations = plat_test::FixtureItems(
      [](const std::string& name, int type) { return type == 2 && name.rfind("$Collation", 0) == 0; });
  for (const auto& item : collations) {
    SCOPED_TRACE(item.note + " " + item.name);
    const std::string& v = item.value;
    ASSERT_GE(v.size(), OdsLength(59));
    EXPECT_EQ(Word(v, 0), v.size());
    const uint16_t descriptors = Word(v, 2);
    size_t names = 0;
    for (uint16_t d = 0; d < descriptors; ++d) {
      // Descriptors follow the 6-byte header at 7 bytes each, so the second starts at 13. The
      // names come after all descriptors: one descriptor with a 4-byte name makes 6 + 7 + 4 = 17
      // bytes in all.
      const size_t at = OdsLength(59) + d * OdsLength(60);
      ASSERT_LE(at + OdsLength(60), v.size());
      EXPECT_EQ(static_cast<uint8_t>(v[at + 1]), 0x66);  // descriptor signature
      names += Word(v, at + 5);
    }
    EXPECT_EQ(OdsLength(59) + descriptors * OdsLength(60) + names, v.size());
  }
}
