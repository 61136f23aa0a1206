// Value actions on every rich text body of the real notes: each getter runs,
// setters read back what they set and change nothing outside their target,
// the text digest is the digest of the text bytes, and extending the
// paragraph definitions leaves the rich text digest as it was.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "richtext/engine/action_values.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/stored_records.h"

namespace enginetest {
namespace {

using namespace testsupport;

constexpr size_t kLargestBody = 2000;  // records; larger bodies only slow the run

bool IsText(uint16_t s) { return s == 0xFF85 || s == 0xFFE4; }

// md5sum of each file, as the coreutils tool prints it (one run for all:
// a fork per body would cost more than the walks).
std::vector<std::string> Md5sums(const std::vector<std::string>& paths) {
  std::string command = "md5sum";
  for (const std::string& path : paths) command += " '" + path + "'";
  std::vector<std::string> digests;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return digests;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe)) digests.emplace_back(line, std::strlen(line) < 32 ? std::strlen(line) : 32);
  pclose(pipe);
  return digests;
}

std::string Upper(std::string text) {
  for (char& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class ValuesOnFixtures : public EngineTest {
 protected:
  uint16_t Ask(const char* definition, uint16_t code, int32_t n1 = 0, int32_t n2 = 0, const char* t1 = nullptr) {
    KavelRTChunk* chunk = Chunk(definition);
    session_.ReturnArea[0] = 0;
    session_.ReturnLength = 0;
    session_.ScratchText1[0] = session_.ScratchText3[0] = 0;
    session_.Globals->TargetFirstRecord = 0;
    chunk->AlterRichText(code, uint32_t(n1), uint32_t(n2), 0, 0, const_cast<char*>(t1), nullptr, nullptr, nullptr);
    return chunk->Status;
  }
  std::vector<StoredRecord> Stored() const { return SplitRecords(testsupport::StoredRecords(item_->Handle, "Body")); }
  // Whether a fresh chunk walks the stored item without complaint.
  bool LoadsAgain() {
    ReleaseChunks();
    return Ask("Everything", kActionLocate) == 0;
  }

  // The bodies of the fixture notes, each loaded in turn.
  template <typename Body>
  int ForEachBody(Body body) {
    int bodies = 0;
    for (const FixtureComposite& composite : FixtureComposites(FixtureNotes())) {
      const std::vector<StoredRecord> source = SplitRecords(composite.records);
      if (source.empty() || source.size() > kLargestBody) continue;
      SCOPED_TRACE(composite.note->folder + " " + composite.item_name);
      UseRecords(StreamOf(source));
      body(source);
      ++bodies;
    }
    return bodies;
  }
};

TEST_F(ValuesOnFixtures, EveryGetterRuns) {
  TARNO_REQUIRE_FIXTURES();
  struct Getter {
    uint16_t code;
    int32_t n1;
    int32_t n2;
  };
  const Getter getters[] = {
      {kActionPopupTextRead, 2340, 0}, {kActionSectionTitleRead, 0, 0}, {kActionTextRead, 2320, 0},
      {kActionTextRead, 2320, 1},      {kActionTextFont, 2317, 0},     {kActionParagraphStyle, 2330, 0},
      {kActionParagraphStyle, 2330, 1}, {kActionAnchorTextRead, 0, 0}, {kActionHotspotBorderRead, 0, 0},
      {kActionActionFormulaRead, 0, 0}, {kActionButtonTextRead, 0, 0}, {kActionHideFormulaRead, 0, 0},
      {kActionParagraphId, 0, 0},      {kActionStyleName, 0, 0},       {kActionMarginsRead, 2604, 0},
      {kActionMarginsRead, 2605, 0},   {kActionTargetFrameRead, 0, 0}, {kActionClientJavaScriptRead, 0, 0},
      {kActionWebJavaScriptRead, 0, 0}, {kActionTextStatistics, kStatisticWords, 0},
      {kActionTextStatistics, kStatisticCharacters, 0}, {kActionTextMD5, 0, 0}, {kActionRichTextMD5, 0, 0},
      {kActionTextLength, 0, 0},       {kActionRichTextLength, 0, 1},  {kActionResourceName, kPropertySubformName, 0},
      {kActionTextDirection, 0, 0},    {2304, 0, 0},
      {kActionLinkValue, kPropertyLinkURL, 0}, {kActionLinkValue, kPropertyLinkAnchorText, 0},
      {kActionLinkValue, kPropertyLinkReplicaID, 0},
  };
  const int bodies = ForEachBody([&](const std::vector<StoredRecord>& source) {
    for (const Getter& g : getters) {
      SCOPED_TRACE(std::to_string(g.code) + "/" + std::to_string(g.n1));
      const uint16_t status = Ask("Everything", g.code, g.n1, g.n2);
      // A formula that does not turn back into text is the only failure.
      if (status) {
        EXPECT_EQ(g.code, kActionLinkValue) << status;
      }
    }
    EXPECT_EQ(Stored().size(), source.size()) << "reads change nothing";
  });
  if (!bodies) GTEST_SKIP() << "no rich text bodies";
}

// Only paragraph definitions differ between the two lists.
bool SameBesideDefinitions(const std::vector<StoredRecord>& a, const std::vector<StoredRecord>& b) {
  std::vector<const Bytes*> x, y;
  for (const StoredRecord& r : a)
    if (r.signature != 0xFF82) x.push_back(&r.bytes);
  for (const StoredRecord& r : b)
    if (r.signature != 0xFF82) y.push_back(&r.bytes);
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (*x[i] != *y[i]) return false;
  return true;
}

TEST_F(ValuesOnFixtures, DigestsOfTheText) {
  TARNO_REQUIRE_FIXTURES();
  std::vector<std::string> paths, digests, names;
  int compared = 0;
  const int bodies = ForEachBody([&](const std::vector<StoredRecord>& source) {
    std::string text;
    for (const StoredRecord& r : source)
      if (IsText(r.signature) && r.bytes.size() > 8) text.append(r.bytes.begin() + 8, r.bytes.end());
    ASSERT_EQ(Ask("Everything", kActionTextMD5), 0);
    paths.push_back(data_dir().File("text" + std::to_string(paths.size()) + ".bin"));
    std::ofstream(paths.back(), std::ios::binary).write(text.data(), std::streamsize(text.size()));
    digests.push_back(Upper(session_.ReturnArea));
    names.push_back(std::to_string(source.size()) + " records");
    ASSERT_EQ(Ask("Everything", kActionRichTextMD5), 0);
    const std::string rich = session_.ReturnArea;
    const std::vector<StoredRecord> before = Stored();
    const uint16_t status = Ask("Everything", kActionExpandPabDefs);
    if (status == kStatusBadStructure) {
      EXPECT_EQ(Stored().size(), before.size()) << "a refused write leaves the item as it was";
      return;
    }
    ASSERT_EQ(status, 0);
    const std::vector<StoredRecord> after = Stored();
    for (const StoredRecord& r : after) {
      if (r.signature == 0xFF82) {
        EXPECT_GE(r.bytes.size(), 90u);
      }
    }
    ASSERT_TRUE(LoadsAgain());
    // The record writer may also tidy the body (a paragraph start before a
    // table); where it left everything but the definitions alone, the rich
    // text digest must not see the change.
    if (!SameBesideDefinitions(before, after)) return;
    ASSERT_EQ(Ask("Everything", kActionRichTextMD5), 0);
    EXPECT_EQ(std::string(session_.ReturnArea), rich);
    ++compared;
  });
  if (!bodies) GTEST_SKIP() << "no rich text bodies";
  EXPECT_GT(compared, 0);
  const std::vector<std::string> expected = Md5sums(paths);
  ASSERT_EQ(expected.size(), digests.size());
  for (size_t i = 0; i < digests.size(); ++i) EXPECT_EQ(digests[i], Upper(expected[i])) << names[i];
}

// A setter, the getter that reads it back, and the records it may change.
struct Setter {
  const char* definition;
  uint16_t set;
  uint16_t get;
  const char* value;
  bool scratch1;      // the getter answers in the first scratch text, else the return area
  uint16_t needs[2];  // a body without a record of these has no such target
};

bool Holds(const std::vector<StoredRecord>& records, const uint16_t (&signatures)[2]) {
  for (const StoredRecord& r : records)
    if (r.signature == signatures[0] || r.signature == signatures[1]) return true;
  return false;
}

bool OnlyTextRecords(const std::vector<StoredRecord>& records, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (!IsText(records[i].signature) && records[i].signature != 221 && records[i].signature != 222 &&
        records[i].signature != 210 && records[i].signature != 129 && records[i].signature != 131)
      return false;
  return true;
}

TEST_F(ValuesOnFixtures, SettersReadBackAndLeaveTheRestAsItWas) {
  TARNO_REQUIRE_FIXTURES();
  const Setter setters[] = {
      {"Text 1", kActionSetText, kActionTextRead, "fixture text", false, {0xFF85, 0xFFE4}},
      {"Popup 1", kActionPopupTextSet, kActionPopupTextRead, "a new pop-up", false, {0xFFA9, 0xFFAD}},
      {"Section 1", kActionSectionTitleSet, kActionSectionTitleRead, "New title", true, {0xFFAC, 0xFFAC}},
      {"Button 1", kActionButtonTextSet, kActionButtonTextRead, "Press", false, {0xFFAB, 0xFFAB}},
  };
  int changed = 0;
  const int bodies = ForEachBody([&](const std::vector<StoredRecord>& source) {
    for (const Setter& s : setters) {
      SCOPED_TRACE(s.definition);
      if (!Holds(source, s.needs)) continue;
      UseRecords(StreamOf(source));
      // The record writer tidies a body on its first pass (a paragraph start
      // before a table): one pass that changes no value comes first, so that
      // what follows shows only the setter's change.
      if (Ask("Everything", kActionExpandPabDefs)) continue;
      session_.Globals->TargetFirstRecord = 0;
      if (Ask(s.definition, kActionLocate) || !session_.Globals->TargetFirstRecord) continue;  // no such target
      const std::vector<StoredRecord> before = Stored();
      const uint16_t status = Ask(s.definition, s.set, 0, int32_t(std::strlen(s.value)), s.value);
      const std::vector<StoredRecord> after = Stored();
      if (status == kStatusBadStructure) {
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].bytes, before[i].bytes);
        continue;
      }
      ASSERT_EQ(status, 0);
      ASSERT_TRUE(LoadsAgain());
      // The new text may follow an empty first record (which stays): it is
      // read among all the text.
      const bool all_text = s.set == kActionSetText;
      ASSERT_EQ(Ask(all_text ? "Everything" : s.definition, s.get, 0, all_text ? 1 : 0), 0);
      const std::string read = s.scratch1 ? std::string(session_.ScratchText1)
                                          : std::string(session_.ReturnArea, session_.ReturnLength);
      if (all_text) {
        EXPECT_NE(read.find(s.value), std::string::npos);
      } else {
        EXPECT_EQ(read.substr(0, std::strlen(s.value)), s.value);
      }
      // Outside the changed records everything stays byte for byte.
      size_t prefix = 0, suffix = 0;
      while (prefix < before.size() && prefix < after.size() && before[prefix].bytes == after[prefix].bytes) ++prefix;
      while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
             before[before.size() - 1 - suffix].bytes == after[after.size() - 1 - suffix].bytes)
        ++suffix;
      if (s.set == kActionSetText) {
        EXPECT_TRUE(OnlyTextRecords(before, prefix, before.size() - suffix));
        EXPECT_TRUE(OnlyTextRecords(after, prefix, after.size() - suffix));
      } else {
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = prefix; i < before.size() - suffix; ++i)
          if (before[i].bytes != after[i].bytes) {
            EXPECT_EQ(before[i].signature, after[i].signature);
          }
      }
      ++changed;
    }
  });
  if (!bodies) GTEST_SKIP() << "no rich text bodies";
  EXPECT_GT(changed, 0);
}

}  // namespace
}  // namespace enginetest
