// A run of appends at the end of an item that keeps its records in memory
// goes on from where the last append left its walk, instead of walking the
// whole item again for each. The records it leaves are those of appends that
// walk from the first record every time (kept positions switched off): with
// texts in several fonts, line breaks, new paragraphs and fields, with other
// edits in between, after an append that fails, and on every fixture body.
#include <string>
#include <vector>

#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fixtures.h"

namespace enginetest {
namespace {

class AppendPositions : public EngineTest {
 protected:
  // One field's appends at the chunk: a label, a value (a real field on a
  // form's body) and a line break, every third one a new paragraph; the
  // status of each.
  std::vector<uint16_t> AppendOneField(KavelRTChunk* end, int i, bool form) {
    const std::string label = "Label" + std::to_string(i) + ": ", value = "value " + std::to_string(i);
    const char* fonts[] = {"Bold 12pt", nullptr, "Italic 9pt", "Plain 10pt"};
    std::vector<uint16_t> statuses;
    statuses.push_back(end->AppendText(label.c_str(), uint16_t(label.size()), fonts[i % 4]));
    if (form) {
      const std::string name = "field" + std::to_string(i);
      statuses.push_back(end->AppendField(name.c_str(), i % 2 ? "Number" : "Text", "Editable", nullptr, 0, nullptr, 0,
                                          nullptr, 0, fonts[(i + 1) % 4], nullptr, 0, nullptr, ""));
    } else {
      statuses.push_back(end->AppendText(value.c_str(), uint16_t(value.size()), fonts[(i + 1) % 4]));
    }
    statuses.push_back(end->AppendNewLines(1, i % 3 == 0 ? 1 : 0));
    return statuses;
  }
  void AppendFieldWell(KavelRTChunk* end, int i, bool form) {
    EXPECT_EQ(AppendOneField(end, i, form), std::vector<uint16_t>(3, 0)) << i;
  }

  // Twenty fields appended to a small body held in memory, with a text put
  // before the first run, a table and a paragraph appended on the way.
  std::vector<Bytes> RunOfAppends(const std::string& item_name, uint32_t* resumed) {
    UseRecords(CdStream::TextParagraphs({"x", "y"}), item_name);
    item_->CacheRecords = 1;
    KavelRTChunk* end = Chunk("Everything");
    const bool form = item_name[0] == '$';
    for (int i = 0; i < 20; ++i) {
      AppendFieldWell(end, i, form);
      if (i == 6) {
        EXPECT_EQ(Chunk("Text 1")->InsertText("zero ", 5, ""), 0);
      } else if (i == 11) {
        EXPECT_EQ(end->AppendTable(1, 2), 0);
      } else if (i == 15) {
        EXPECT_EQ(end->AppendParagraph("", "Bold", nullptr, 0), 1);
      }
    }
    *resumed = AppendsResumedFrom(end->Context->Appends);
    return LoadedRecords();
  }
};

TEST_F(AppendPositions, ARunOfAppendsStoresWhatWalksFromTheStartStore) {
  for (const char* item_name : {"Body", "$Body"}) {
    SCOPED_TRACE(item_name);
    uint32_t resumed = 0;
    SetAppendPositionsKept(&session_, false);
    const std::vector<Bytes> walked = RunOfAppends(item_name, &resumed);
    EXPECT_EQ(resumed, 0u);
    SetAppendPositionsKept(&session_, true);
    const std::vector<Bytes> kept = RunOfAppends(item_name, &resumed);
    EXPECT_EQ(kept, walked);
    // Most of the sixty appends went on from the kept position; those after
    // another edit walked from the first record.
    EXPECT_GT(resumed, 40u);
    EXPECT_GT(walked.size(), 60u);
  }
}

// An append that fails after it went on from the kept position (a text run
// longer than a record may be) leaves the records as they were; the appends
// after it store what they store when every walk starts at the first record.
TEST_F(AppendPositions, AFailedAppendLeavesTheRecordsAsTheyWere) {
  const std::string too_long(65000, 'a');
  std::vector<Bytes> results[2];
  for (const bool kept : {false, true}) {
    SCOPED_TRACE(kept ? "kept" : "from the start");
    SetAppendPositionsKept(&session_, kept);
    UseRecords(CdStream::TextParagraphs({"x", "y"}));
    item_->CacheRecords = 1;
    KavelRTChunk* end = Chunk("Everything");
    for (int i = 0; i < 3; ++i) AppendFieldWell(end, i, false);
    const std::vector<Bytes> before = LoadedRecords();
    const uint32_t resumed = AppendsResumedFrom(end->Context->Appends);
    EXPECT_NE(end->AppendText(too_long.c_str(), uint16_t(too_long.size()), "Bold"), 0);
    EXPECT_EQ(AppendsResumedFrom(end->Context->Appends), kept ? resumed + 1 : 0u);
    EXPECT_EQ(LoadedRecords(), before);
    for (int i = 3; i < 6; ++i) AppendFieldWell(end, i, false);
    results[kept ? 1 : 0] = LoadedRecords();
  }
  EXPECT_EQ(results[1], results[0]);
  SetAppendPositionsKept(&session_, true);
}

// A run of fields appended from JSON goes on from the kept position for
// every label, value and line break but the first, also where the records
// fill an output segment and the next one begins, and stores what it stores
// when every append walks from the first record.
TEST_F(AppendPositions, FieldsFromJSONGoOnFromTheKeptPosition) {
  // Values are cut to 131 bytes: 350 of them fill more than a segment.
  struct run {
    int fields;
    size_t value_length;
  };
  for (const run r : {run{50, 0}, run{350, 200}}) {
    SCOPED_TRACE(r.fields);
    std::string json = "{";
    for (int i = 0; i < r.fields; ++i) {
      const std::string value = "v" + std::to_string(i) + std::string(r.value_length, 'x');
      json += (i ? ",\"f" : "\"f") + std::to_string(i) + "\":\"" + value + "\"";
    }
    json += "}";
    std::vector<Bytes> results[2];
    for (const bool kept : {false, true}) {
      SetAppendPositionsKept(&session_, kept);
      UseRecords(CdStream::TextParagraphs({"x", "y"}));
      KavelRTChunk* end = Chunk("Everything");
      EXPECT_EQ(end->AppendFieldsWithJSON(json.c_str(), "TitleFont='Bold 12pt'", nullptr, nullptr), nullptr);
      EXPECT_EQ(end->Status, 0);
      EXPECT_EQ(AppendsResumedFrom(end->Context->Appends), kept ? uint32_t(3 * r.fields - 1) : 0u);
      results[kept ? 1 : 0] = StoredRecords();
      ReleaseChunks();
    }
    EXPECT_EQ(results[1], results[0]);
  }
  SetAppendPositionsKept(&session_, true);
}

// An append that fails right after the append before it began a new output
// segment puts the list back with its segments; the appends after it store
// what they store when every walk starts at the first record.
TEST_F(AppendPositions, AFailedAppendAfterANewSegmentLeavesTheListAsItWas) {
  const std::string too_long(65000, 'a'), long_text(2000, 'b');
  std::vector<Bytes> results[2];
  int appends = 0;
  for (const bool kept : {true, false}) {
    SCOPED_TRACE(kept ? "kept" : "from the start");
    SetAppendPositionsKept(&session_, kept);
    UseRecords(CdStream::TextParagraphs({"x", "y"}));
    item_->CacheRecords = 1;
    KavelRTChunk* end = Chunk("Everything");
    // Long texts until one begins a new segment (the same count the second time).
    for (int i = 0; kept ? i < 100 : i < appends; ++i) {
      const uint16_t before = item_->Backend->records ? item_->Backend->records->current_segment->index : 0;
      ASSERT_EQ(end->AppendText(long_text.c_str(), uint16_t(long_text.size()), "Bold"), 0);
      if (kept) appends = i + 1;
      if (kept && i > 0 && item_->Backend->records->current_segment->index != before) break;
    }
    ASSERT_LT(appends, 100);
    const std::vector<Bytes> before = LoadedRecords();
    const uint32_t resumed = AppendsResumedFrom(end->Context->Appends);
    EXPECT_NE(end->AppendText(too_long.c_str(), uint16_t(too_long.size()), "Bold"), 0);
    EXPECT_EQ(AppendsResumedFrom(end->Context->Appends), kept ? resumed + 1 : 0u);
    EXPECT_EQ(LoadedRecords(), before);
    for (int i = 0; i < 3; ++i) AppendFieldWell(end, i, false);
    results[kept ? 1 : 0] = LoadedRecords();
    ReleaseChunks();
  }
  EXPECT_EQ(results[1], results[0]);
  SetAppendPositionsKept(&session_, true);
}

// On every fixture body held in memory: two fields appended (their last
// four appends going on from a kept position) store what they store when
// every walk starts at the first record. The bodies in eight shards, so
// that the runs go side by side.
class AppendPositionsOnFixtures : public AppendPositions, public testing::WithParamInterface<int> {};
constexpr int kShards = 8;

TEST_P(AppendPositionsOnFixtures, BodiesTakeTheSameAppends) {
  TARNO_REQUIRE_FIXTURES();
  const auto composites = testsupport::FixtureComposites(testsupport::FixtureNotes());
  size_t bodies = 0, resumed = 0;
  for (size_t b = size_t(GetParam()); b < composites.size(); b += kShards) {
    const testsupport::FixtureComposite& body = composites[b];
    const std::string what = body.note->folder + " " + body.item_name;
    std::vector<Bytes> results[2];
    std::vector<uint16_t> statuses[2];
    for (const bool kept : {false, true}) {
      SetAppendPositionsKept(&session_, kept);
      UseItems(body.note->items, body.item_name);
      item_->CacheRecords = 1;
      KavelRTChunk* end = Chunk("Everything");
      for (int i = 0; i < 2; ++i)
        for (const uint16_t status : AppendOneField(end, i, false)) statuses[kept ? 1 : 0].push_back(status);
      results[kept ? 1 : 0] = LoadedRecords();
      if (kept && AppendsResumedFrom(end->Context->Appends) > 0) ++resumed;
    }
    EXPECT_EQ(statuses[1], statuses[0]) << what;
    EXPECT_EQ(results[1], results[0]) << what;
    ++bodies;
    ReleaseChunks();
    if (HasFailure()) break;
  }
  SetAppendPositionsKept(&session_, true);
  EXPECT_GT(bodies, 3u);
  EXPECT_GT(resumed * 2, bodies) << "most bodies take appends that go on from a kept position";
}
INSTANTIATE_TEST_SUITE_P(Shards, AppendPositionsOnFixtures, testing::Range(0, kShards));

}  // namespace
}  // namespace enginetest
