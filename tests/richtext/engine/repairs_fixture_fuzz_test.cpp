// The repairs on the real notes, and seeded loops of cut and mutated bodies
// through every Fixup kind, FixupGraphics, and long property texts through
// SetTargetProperties.
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "format/statuses.h"
#include "tests/support/fixtures.h"
#include "tests/support/stored_records.h"
#include "tests/support/engine_fixture.h"

namespace enginetest {
namespace {

using namespace testsupport;

constexpr size_t kLargestBody = 2000;  // records; larger bodies only slow the run

class RepairsOnFixtures : public EngineTest {
 protected:
  template <typename Body>
  int ForEachBody(Body body) {
    int bodies = 0;
    for (const FixtureComposite& composite : FixtureComposites(FixtureNotes())) {
      const std::vector<StoredRecord> source = SplitRecords(composite.records);
      if (source.empty() || source.size() > kLargestBody) continue;
      SCOPED_TRACE(composite.note->folder + " " + composite.item_name);
      body(source);
      ++bodies;
    }
    return bodies;
  }
  // Runs the repair; a body the writer refuses is left as it was.
  uint16_t Repair(uint16_t code, int32_t kind) {
    KavelRTChunk* chunk = Chunk("Everything");
    chunk->Status = 0;
    session_.Globals->PropertyTruth = 0;
    const uint16_t count = code == kActionFixupGraphics ? chunk->FixupGraphics(uint16_t(kind), "")
                           : code == kActionVerifyGraphics ? chunk->VerifyGraphics(uint16_t(kind))
                                                           : chunk->Fixup(uint16_t(kind), "");
    last_status_ = chunk->Status;
    return count;
  }
  uint16_t last_status_ = 0;
};

// The graphic records of a body, in order.
std::vector<Bytes> GraphicRecords(const std::vector<Bytes>& records) {
  std::vector<Bytes> out;
  for (const Bytes& r : records) {
    const uint16_t s = r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0];
    if (s == 82 || s == 124 || s == 125 || (s >= 149 && s <= 160) || s == 197) out.push_back(r);
  }
  return out;
}

uint16_t WordAt(const Bytes& r, size_t at) { return uint16_t(r[at] | r[at + 1] << 8); }
void PutWord(Bytes& r, size_t at, uint16_t value) {
  r[at] = uint8_t(value);
  r[at + 1] = uint8_t(value >> 8);
}

// The one change the repair makes to a sound bitmap picture without counting
// it: a display width or height of 0 in the bitmap header (149) takes the
// bitmap's own (22, 24), and one in the group's CDGRAPHIC (153) takes the
// bitmap's too, the graphic then marked resized (22).
std::vector<Bytes> WithBitmapDisplaySizes(std::vector<Bytes> graphics) {
  Bytes* graphic = nullptr;
  for (Bytes& r : graphics) {
    if (r[0] == 153 && r.size() >= 28) graphic = &r;
    if (r[0] != 149 || r.size() < 38) continue;
    for (size_t side : {0, 2})
      if (!WordAt(r, 6 + side)) PutWord(r, 6 + side, WordAt(r, 22 + side));
    if (!graphic || (WordAt(*graphic, 6) && WordAt(*graphic, 8))) continue;
    for (size_t side : {0, 2})
      if (!WordAt(*graphic, 6 + side)) PutWord(*graphic, 6 + side, WordAt(r, 22 + side));
    PutWord(*graphic, 22, 1);
  }
  return graphics;
}

// Any rewrite of the item also passes the record writer's own rules (a
// second empty text run in a row is not written, for one), so a body
// without orphans keeps every graphic record byte for byte but for the
// display sizes of bitmaps, and a second repair keeps the whole body.
TEST_F(RepairsOnFixtures, VerifyAndSoundGraphicsChangeNothing) {
  TARNO_REQUIRE_FIXTURES();
  int unchanged = 0;
  const int bodies = ForEachBody([&](const std::vector<StoredRecord>& source) {
    UseRecords(StreamOf(source));
    const std::vector<Bytes> before = StoredRecords();
    Repair(kActionVerifyGraphics, 0);
    ASSERT_EQ(StoredRecords(), before) << "VerifyGraphics";
    if (Repair(kActionFixupGraphics, 0) != 0 || last_status_) return;
    const std::vector<Bytes> once = StoredRecords();
    ASSERT_EQ(GraphicRecords(once), WithBitmapDisplaySizes(GraphicRecords(before)))
        << "FixupGraphics without orphans";
    ASSERT_EQ(Repair(kActionFixupGraphics, 0), 0);
    ASSERT_EQ(StoredRecords(), once);
    ++unchanged;
  });
  std::printf("bodies: %d, without orphans: %d\n", bodies, unchanged);
}

TEST_F(RepairsOnFixtures, ASecondRepairChangesNoByteAndTheResultLoads) {
  TARNO_REQUIRE_FIXTURES();
  ForEachBody([&](const std::vector<StoredRecord>& source) {
    for (int32_t kind : {0, 12, 13}) {
      SCOPED_TRACE(kind);
      UseRecords(StreamOf(source));
      const std::vector<Bytes> original = StoredRecords();
      Repair(kActionFixup, kind);
      if (last_status_) {
        EXPECT_EQ(StoredRecords(), original) << "a failed repair leaves the body";
        continue;
      }
      ReleaseChunks();
      const std::vector<Bytes> once = StoredRecords();
      ASSERT_FALSE(once.empty()) << "the repaired body loads again";
      Repair(kActionFixup, kind);
      ASSERT_EQ(last_status_, 0);
      ASSERT_EQ(StoredRecords(), once);
    }
  });
}

// Hotspot BEGIN groups left without their END: a group END closes the
// innermost open one.
size_t UnclosedHotspotGroups(const std::vector<Bytes>& records) {
  size_t open = 0;
  for (const Bytes& r : records) {
    const uint16_t s = r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0];
    if (r.size() < 6 || (s != 221 && s != 222)) continue;
    const uint16_t named = WordAt(r, 4);
    if (s == 221 && (named == 0xFFAD || named == 0xFFA9 || named == 0xFF7E)) ++open;
    if (s == 222 && (named == 174 || named == 170 || named == 127) && open) --open;
  }
  return open;
}

// The nesting repairs drop stray hotspot ends, never the END of a group
// that is open.
TEST_F(RepairsOnFixtures, NestingRepairsLeaveNoHotspotGroupOpen) {
  TARNO_REQUIRE_FIXTURES();
  ForEachBody([&](const std::vector<StoredRecord>& source) {
    for (int32_t kind : {12, 13}) {
      SCOPED_TRACE(kind);
      UseRecords(StreamOf(source));
      const size_t open_before = UnclosedHotspotGroups(StoredRecords());
      Repair(kActionFixup, kind);
      if (last_status_) continue;  // a failed repair leaves the body (checked above)
      ReleaseChunks();
      EXPECT_LE(UnclosedHotspotGroups(StoredRecords()), open_before);
    }
  });
}

// A body cut at a record and with a few bytes changed.
std::vector<StoredRecord> Mutated(const std::vector<StoredRecord>& source, std::mt19937& random) {
  std::vector<StoredRecord> out(source.begin(), source.begin() + long(1 + random() % source.size()));
  for (int m = 0; m < 4; ++m) {
    StoredRecord& r = out[random() % out.size()];
    if (r.bytes.size() <= 2) continue;
    r.bytes[2 + random() % (r.bytes.size() - 2)] = uint8_t(random());
  }
  return out;
}

TEST_F(RepairsOnFixtures, MutatedBodiesGetAStatusAndFailedRepairsChangeNothing) {
  TARNO_REQUIRE_FIXTURES();
  std::vector<std::vector<StoredRecord>> sources;
  ForEachBody([&](const std::vector<StoredRecord>& source) { sources.push_back(source); });
  ASSERT_FALSE(sources.empty());
  std::mt19937 random(2828);
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    const std::vector<StoredRecord> mutated = Mutated(sources[random() % sources.size()], random);
    for (int32_t kind : {0, 11, 12, 13, -1}) {
      SCOPED_TRACE(kind);
      UseRecords(StreamOf(mutated));
      const std::vector<Bytes> before = StoredRecords();
      KavelRTChunk* chunk = Chunk("Everything");
      if (kind < 0)
        chunk->FixupGraphics(0, "");
      else
        chunk->AlterRichText(kActionFixup, uint32_t(kind), 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
      if (chunk->Status) {
        EXPECT_EQ(StoredRecords(), before) << chunk->Status;
      }
    }
  }
}

TEST_F(RepairsOnFixtures, LongPropertyTextsThroughSetTargetProperties) {
  std::mt19937 random(2437);
  const char* const keys[] = {"AltText=", "Caption=", "CaptionFont=", "GraphicHTMLID=", "GraphicHTMLStyle=",
                              "Target=", "ID=", "Title=", "BackgroundImage=", "HRHTMLClass=", "BorderStyle=",
                              "Width=", "Top=", "ZIndex=", "Scheme="};
  const struct {
    const char* definition;
    int32_t type;
  } targets[] = {{"Graphic 1", 15}, {"URLLink 1", 31}, {"Paragraph 1", 21}, {"HR 1", 27}, {"Layer 1", 29}};
  CdStream body = CdStream::TextParagraphs({"a"});
  body.Add(GraphicRecord()).Add(PlainRecord(0xFFCA, 10)).Add(PlainRecord(0xFF76, 30)).Add(PlainRecord(0xFF7A, 24));
  body.Add(ParagraphRecord()).Add(TextRecord("b"));
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    std::string properties;
    for (int k = 0; k < 4; ++k) {
      properties += keys[random() % (sizeof keys / sizeof *keys)];
      properties += std::string(size_t(random() % 6000), char('a' + random() % 26));
      properties += ' ';
    }
    for (const auto& t : targets) {
      UseRecords(body);
      const std::vector<Bytes> before = StoredRecords();
      KavelRTChunk* chunk = Chunk(t.definition);
      chunk->AlterRichText(kActionSetTargetProperties, uint32_t(t.type), 0, 0, 0, properties.data(), nullptr,
                           nullptr, nullptr);
      if (chunk->Status) {
        EXPECT_EQ(StoredRecords(), before) << chunk->Status;
      }
    }
  }
}

}  // namespace
}  // namespace enginetest
