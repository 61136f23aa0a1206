// The hotspot frame: the depth of nested hotspots, the end records, and the
// records the loop passes over or leaves to its caller.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/elements/elements.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/render_harness.h"

namespace {

using testsupport::Bytes;
using testsupport::CdStream;
using testsupport::HotspotBeginRecord;
using testsupport::HotspotEndRecord;
using testsupport::RenderHarness;
using testsupport::TextRecord;

// The begin records 0xFFA9 (ended by 170) and 0xFFAD (ended by 174).
constexpr bool kFFA9 = false, kFFAD = true;

struct Walk {
  uint16_t status = 0;
  uint16_t depth = 0;
  size_t stopped_at = 0;  // index of CurrentRecord afterwards (size: none)
  std::string output;
};

// ProcessXMLHotspot from record `first` at the nesting level given.
Walk RunHotspot(const std::vector<Bytes>& records, size_t first, uint16_t level = 0) {
  RenderHarness h;
  CdStream stream;
  for (const Bytes& r : records) stream.Add(r);
  h.SetRecords(stream);
  render_info* c = h.Prepare({"HTML", ""});
  const std::vector<cdrecord_info*> nodes = h.Records();
  c->CurrentRecord = nodes.at(first);
  Walk w;
  w.status = ProcessXMLHotspot(c, 0, level);
  w.depth = c->HotspotDepth;
  w.stopped_at = nodes.size();
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i] == c->CurrentRecord) w.stopped_at = i;
  w.output = h.Output();
  return w;
}

TEST(HotspotFrame, NestedBeginsShareOneDepthUpToFortyNine) {
  std::vector<Bytes> records{TextRecord("x")};
  for (int i = 0; i < 50; ++i) records.push_back(HotspotBeginRecord(1, 0, kFFA9));
  EXPECT_EQ(RunHotspot(records, 1).depth, 49);
  // A begin right after a 0xFFAD begin opens no depth of its own.
  const Walk after_v4 = RunHotspot({TextRecord("x"), HotspotBeginRecord(0, 0, kFFAD), HotspotBeginRecord(1, 0, kFFA9)}, 1);
  EXPECT_EQ(after_v4.depth, 1);
}

TEST(HotspotFrame, TwoAdjacentEndRecordsEndOneHotspot) {
  const Walk w = RunHotspot({TextRecord("x"), HotspotBeginRecord(1, 0, kFFA9), TextRecord("in"), HotspotEndRecord(kFFA9),
                      HotspotEndRecord(kFFA9), TextRecord("out")},
                     1);
  EXPECT_EQ(w.status, 0);
  EXPECT_EQ(w.stopped_at, 5u);
  EXPECT_EQ(w.depth, 0);
  EXPECT_NE(w.output.find("in"), std::string::npos);
  EXPECT_EQ(w.output.find("out"), std::string::npos);
}

TEST(HotspotFrame, ATableEndIsPassedAtLevelZeroAndEndsTheCallDeeper) {
  const std::vector<Bytes> records{TextRecord("x"), HotspotBeginRecord(0, 0, kFFAD), testsupport::TableEndRecord(),
                                   TextRecord("after"), HotspotEndRecord(kFFAD), TextRecord("out")};
  const Walk top = RunHotspot(records, 1, 0);
  EXPECT_EQ(top.stopped_at, 5u);
  EXPECT_NE(top.output.find("after"), std::string::npos);
  const Walk deeper = RunHotspot(records, 1, 1);
  EXPECT_EQ(deeper.stopped_at, 2u);
}

TEST(HotspotFrame, AComputedPopupWithoutFormulaGoesOnAtItsEnd) {
  const Walk w = RunHotspot({TextRecord("x"), HotspotBeginRecord(1, 0x40000, kFFA9), TextRecord("hidden"),
                      HotspotEndRecord(kFFA9), TextRecord("out")},
                     1);
  EXPECT_EQ(w.output.find("hidden"), std::string::npos) << w.output;
  EXPECT_EQ(w.stopped_at, 4u);
}

TEST(HotspotFrame, AnInvisibleContinuationHotspotIsSkipped) {
  const Walk w = RunHotspot({TextRecord("x"), testsupport::PlainRecord(0xFF7E, 8), TextRecord(""), HotspotEndRecord(kFFAD),
                      TextRecord("out")},
                     1);
  EXPECT_EQ(w.stopped_at, 4u);
  EXPECT_EQ(w.output, "");
}

// A language run whose id the note does not name leaves its text untagged;
// the hotspot and what follows it are rendered.
TEST(HotspotFrame, ALanguageRunTheNoteDoesNotNameGoesOn) {
  const Walk w = RunHotspot({TextRecord("x"), HotspotBeginRecord(0, 0, kFFAD), testsupport::Record(111, {5, 0, 0, 0}),
                             TextRecord("in"), HotspotEndRecord(kFFAD), TextRecord("out")},
                            1);
  EXPECT_EQ(w.status, 0);
  EXPECT_EQ(w.stopped_at, 5u);
  EXPECT_NE(w.output.find("in"), std::string::npos) << w.output;
}

TEST(HotspotFrame, AHotspotWithoutItsEndEndsWithTheRange) {
  const Walk w = RunHotspot({TextRecord("x"), HotspotBeginRecord(22, 0, kFFA9), TextRecord("in")}, 1);
  EXPECT_EQ(w.status, 0);
  EXPECT_EQ(w.stopped_at, 3u);
}

}  // namespace
