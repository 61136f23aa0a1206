// Counting and stepping through targets keep the walk's position instead of
// walking from the first record for every index. On every fixture body the
// counts, the records each step finds and the definitions the steps leave
// are those of target tests that walk from the first record every time
// (kept positions switched off).
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "richtext/engine/engine.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fixtures.h"

namespace enginetest {
namespace {

// One step: the method's answer, the records found and the definition after it.
using Step = std::tuple<long, uint32_t, uint32_t, std::string>;

class TargetPositions : public EngineTest {
 protected:
  Step Observed(KavelRTChunk* chunk, long answer) {
    return {answer, session_.Globals->TargetFirstRecord, session_.Globals->TargetLastRecord,
            chunk->Definition ? chunk->Definition : ""};
  }

  // The counts of every type inside the chunk, in both modes.
  std::vector<Step> Counts(const char* chunk_definition, const std::vector<const char*>& types) {
    std::vector<Step> out;
    KavelRTChunk* chunk = Chunk(chunk_definition);
    for (const char* type : types) out.push_back(Observed(chunk, chunk->GetCount(type)));
    return out;
  }

  // From the definition, GetNextTarget until nothing is found (at most
  // `limit` steps), an Exists between steps, back with GetPreviousTarget,
  // then GetLastTarget.
  std::vector<Step> Steps(const char* definition, int limit) {
    std::vector<Step> out;
    KavelRTChunk* chunk = Chunk(definition);
    out.push_back(Observed(chunk, chunk->Exists()));
    for (int i = 0; i < limit; ++i) {
      const long found = chunk->GetNextTarget();
      out.push_back(Observed(chunk, found));
      if (!found) break;
      if (i % 7 == 3) out.push_back(Observed(chunk, chunk->Exists()));
    }
    for (int i = 0; i < 3; ++i) out.push_back(Observed(chunk, chunk->GetPreviousTarget()));
    out.push_back(Observed(chunk, chunk->GetNextTarget()));
    out.push_back(Observed(chunk, chunk->GetLastTarget()));
    out.push_back(Observed(chunk, chunk->GetCount("Text")));
    return out;
  }

  template <typename F>
  void ExpectSameBothWays(F run, const std::string& what) {
    SetLocatePositionsKept(&session_, false);
    const auto walked = run();
    SetLocatePositionsKept(&session_, true);
    const auto kept = run();
    EXPECT_EQ(kept, walked) << what;
  }
};

// The fixture bodies in four shards, so that the runs go side by side.
class TargetPositionsOnFixtures : public TargetPositions, public testing::WithParamInterface<int> {};
constexpr int kShards = 4;

TEST_P(TargetPositionsOnFixtures, CountsAndStepsAreThoseOfWalksFromTheStart) {
  TARNO_REQUIRE_FIXTURES();
  const std::vector<const char*> types = {"Text", "Paragraph", "Table", "Graphic", "Field",
                                          "Hotspot", "Section", "NonBlankText", "Record"};
  const auto composites = testsupport::FixtureComposites(testsupport::FixtureNotes());
  size_t bodies = 0, nonzero_counts = 0;
  for (size_t i = size_t(GetParam()); i < composites.size(); i += kShards) {
    const testsupport::FixtureComposite& body = composites[i];
    const std::string what = body.note->folder + " " + body.item_name;
    UseItems(body.note->items, body.item_name);
    ++bodies;
    ExpectSameBothWays([&] { return Counts("Everything", types); }, what);
    ExpectSameBothWays([&] { return Counts("Everything", {"Text", "Text", "Paragraph", "Paragraph"}); }, what);
    ExpectSameBothWays([&] { return Counts("Table 1", {"Row", "Column", "Text"}); }, what + " in Table 1");
    ExpectSameBothWays([&] { return Counts("Table 1; Row 1", {"Column"}); }, what + " in Table 1; Row 1");
    ExpectSameBothWays([&] { return Steps("Text 1", 40); }, what + " Text");
    ExpectSameBothWays([&] { return Steps("Paragraph 2", 25); }, what + " Paragraph");
    ExpectSameBothWays([&] { return Steps("Table 1; Row 1", 10); }, what + " Row");
    for (const Step& count : Counts("Everything", types)) nonzero_counts += std::get<0>(count) > 0;
    ReleaseChunks();
    if (HasFailure()) break;
  }
  EXPECT_GT(bodies, 25u);
  EXPECT_GT(nonzero_counts, 100u);
}
INSTANTIATE_TEST_SUITE_P(Shards, TargetPositionsOnFixtures, testing::Range(0, kShards));

// Edits between two steps change the records: the next step walks again
// from the first record and finds what a walk from the start finds.
TEST_F(TargetPositions, AnEditBetweenStepsIsSeen) {
  CdStream body = CdStream::TextParagraphs({"one", "two", "three", "four", "five", "six"});
  UseRecords(body);
  item_->CacheRecords = 1;
  KavelRTChunk* step = Chunk("Text 2");
  ASSERT_EQ(step->Exists(), 1);
  const uint32_t second = session_.Globals->TargetFirstRecord;
  KavelRTChunk* first = Chunk("Text 1");
  ASSERT_EQ(first->InsertText("zero ", 5, ""), 0);  // a new text run before the first
  ASSERT_EQ(step->GetNextTarget(), 1);  // Text 3 is now "two"
  KavelRTChunk* fresh = Chunk("Text 3");
  SetLocatePositionsKept(&session_, false);
  ASSERT_EQ(fresh->Exists(), 1);
  const uint32_t expected = session_.Globals->TargetFirstRecord;
  SetLocatePositionsKept(&session_, true);
  ASSERT_EQ(step->Exists(), 1);
  EXPECT_EQ(session_.Globals->TargetFirstRecord, expected);
  EXPECT_GT(expected, second);
}

// The switch is the session's: another session's, on this thread or on
// another, changes nothing here.
TEST_F(TargetPositions, TheSwitchIsTheSessions) {
  UseRecords(CdStream::TextParagraphs({"one", "two", "three"}));
  RAZAviZiredod other;
  SetLocatePositionsKept(&other, false);
  EXPECT_FALSE(LocatePositionsKept(&other));
  EXPECT_TRUE(LocatePositionsKept(&session_));
  KavelRTChunk* chunk = Chunk("Text 2");
  ASSERT_EQ(chunk->Exists(), 1);
  EXPECT_NE(chunk->Context->Position, nullptr) << "the target test kept no position";
  std::thread([] {
    RAZAviZiredod fresh;
    EXPECT_TRUE(LocatePositionsKept(&fresh));
  }).join();
}

}  // namespace
}  // namespace enginetest
