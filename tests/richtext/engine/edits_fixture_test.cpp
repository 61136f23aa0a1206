// The editing actions on every rich text body of the real notes: removals
// keep the plain text and leave an item that loads again, replacing a word
// by itself keeps the text, converting links keeps what their getters read;
// a body the record writer refuses answers 1027 and stays as it was.
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "richtext/engine/action_values.h"
#include "richtext/records/records.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fixtures.h"
#include "tests/support/stored_records.h"

namespace enginetest {
namespace {

using namespace testsupport;

// Runs editing actions over the rich text bodies of the fixture notes and compares each item with
// what it was before. ForEachBody loads a body, hands it to a test's lambda and counts it; the
// lambda notes text, digest or link values, edits through Ask or a chunk, then reads the same
// values again. A refused write is accepted when the stored records are unchanged. The counts
// decide the end: no bodies skips the test, while bodies without one successful edit fail the
// removal and replacement tests.
constexpr size_t kLargestBody = 2000;  // records; larger bodies only slow the run

class EditsOnFixtures : public EngineTest {
 protected:
  // Both text areas are emptied before the call, so a getter that writes nothing reads as an empty
  // string and not as the answer of the call before.
  uint16_t Ask(const char* definition, uint16_t code, int32_t n1 = 0, int32_t n2 = 0, const char* t1 = nullptr,
               const char* t2 = nullptr, int32_t n3 = 0) {
    KavelRTChunk* chunk = Chunk(definition);
    session_.ReturnArea[0] = session_.ScratchText3[0] = 0;
    chunk->AlterRichText(code, uint32_t(n1), uint32_t(n2), uint32_t(n3), 0, const_cast<char*>(t1),
                         const_cast<char*>(t2), nullptr, nullptr);
    return chunk->Status;
  }
  // The extractor hands over a buffer that is freed here after the copy; a failed extraction gives
  // an empty string.
  std::string PlainText() {
    char* buffer = nullptr;
    uint32_t size = 0;
    const plat::STATUS status = ExtractItemText(note_, name_.c_str(), &buffer, &size, 0, kExtractText, 0, 0);
    std::string text = status || !buffer ? "" : std::string(buffer, size);
    std::free(buffer);
    return text;
  }
  // The chunks are released before the locate, so it has to work from the item as the edit stored
  // it.
  bool LoadsAgain() {
    ReleaseChunks();
    return Ask("Everything", kActionLocate) == 0;
  }
  // Every body of the fixtures small enough for the run, loaded afresh
  // before each call of `body`.
  // With `whole_note` the note's other items (its link table) come along.
  template <typename Body>
  int ForEachBody(Body body, bool whole_note = false) {
    int bodies = 0;
    for (const FixtureComposite& composite : FixtureComposites(FixtureNotes())) {
      // The limit is inclusive: 2000 records run, 2001 are passed over and do not count in the
      // result.
      if (composite.records.empty() || RecordSpans(composite.records).size() > kLargestBody) continue;
      SCOPED_TRACE(composite.note->folder + " " + composite.item_name);
      const CdStream stream = StreamOf(SplitRecords(composite.records));
      auto load = [&]() {
        if (whole_note) UseItems(composite.note->items, composite.item_name);
        else UseRecords(stream);
      };
      load();
      body(load);
      ++bodies;
    }
    return bodies;
  }
};

TEST_F(EditsOnFixtures, RemovalsKeepThePlainText) {
  TARNO_REQUIRE_FIXTURES();
  int removed = 0;
  // A return or a failed ASSERT in the lambda leaves only the current body; the loop goes on with
  // the next one.
  const int bodies = ForEachBody([&](auto) {
    const std::string text = PlainText();
    // Sections first, then links, then every other hotspot: each has its
    // own structures left to take out.
    for (uint16_t code : {kActionRemoveSections, kActionRemoveLinks, kActionRemoveHotspots}) {
      SCOPED_TRACE(code);
      // Taken anew for each code, since the removal before it may already have changed the item.
      const std::vector<Bytes> before = StoredRecords();
      const uint16_t status = Ask("Everything", code);
      if (status == kStatusBadStructure) {
        EXPECT_EQ(StoredRecords(), before) << "a refused write leaves the item as it was";
        return;
      }
      ASSERT_EQ(status, 0);
      EXPECT_EQ(PlainText(), text);
      EXPECT_TRUE(LoadsAgain());
      ++removed;
    }
  });
  if (!bodies) GTEST_SKIP() << "no rich text bodies";
  // Without this the test would pass if every body were refused.
  EXPECT_GT(removed, 0);
}

// The first word of three letters or more in the text.
std::string SomeWord(const std::string& text) {
  // Shorter runs of letters are dropped: in "to a Note, 7" the runs "to" and "a" are cleared and
  // "Note" is returned at the comma.
  std::string word;
  for (char ch : text) {
    if (std::isalpha(static_cast<unsigned char>(ch))) {
      word += ch;
    } else {
      if (word.size() >= 3) return word;
      word.clear();
    }
  }
  return word.size() >= 3 ? word : "";
}

TEST_F(EditsOnFixtures, ReplacingAWordByItselfKeepsTheText) {
  TARNO_REQUIRE_FIXTURES();
  int replaced = 0;
  const int bodies = ForEachBody([&](auto) {
    const std::string word = SomeWord(PlainText());
    if (word.empty()) return;
    ASSERT_EQ(Ask("Everything", kActionTextMD5), 0);
    const std::string digest = session_.ReturnArea;
    const std::vector<Bytes> before = StoredRecords();
    KavelRTChunk* chunk = Chunk("Everything");
    // A match in another case would be overwritten with the spelling of word, "The" by "the", and
    // the digest would change.
    chunk->CaseSensitive = 1;
    const uint16_t status = chunk->ReplaceTextW(word.c_str(), uint16_t(word.size()), word.c_str(),
                                                uint16_t(word.size()), nullptr);
    if (status == kStatusBadStructure) {
      EXPECT_EQ(StoredRecords(), before);
      return;
    }
    ASSERT_EQ(status, 0);
    ASSERT_EQ(Ask("Everything", kActionTextMD5), 0);
    EXPECT_EQ(std::string(session_.ReturnArea), digest) << word;
    ++replaced;
  });
  if (!bodies) GTEST_SKIP() << "no rich text bodies";
  EXPECT_GT(replaced, 0);
}

constexpr int32_t kLinkProperties[] = {kPropertyLinkReplicaID, kPropertyLinkViewUniversalID,
                                       kPropertyLinkNoteUniversalID, kPropertyLinkPopupText,
                                       kPropertyLinkHintServer, kPropertyLinkAnchorText};

TEST_F(EditsOnFixtures, ConvertingLinksKeepsTheirValues) {
  TARNO_REQUIRE_FIXTURES();
  int links = 0;
  const int bodies = ForEachBody([&](auto) {
    std::vector<std::string> before;
    int count = 0;
    for (int k = 1; k <= 8; ++k) {
      const std::string definition = "Doclink " + std::to_string(k);
      // Cleared first, so that a locate answering 0 without a target also ends the loop.
      session_.Globals->TargetFirstRecord = 0;
      if (Ask(definition.c_str(), kActionLocate) || !session_.Globals->TargetFirstRecord) break;
      for (int32_t property : kLinkProperties) {
        Ask(definition.c_str(), kActionLinkValue, property);
        // Six values per link go into one flat list: link 2 has indexes 6 to 11. The check below
        // must run over links and properties in the same order.
        before.push_back(session_.ScratchText3);
      }
      ++count;
    }
    if (!count) return;
    const std::vector<Bytes> stored = StoredRecords();
    const uint16_t status = Chunk("Everything")->ChangeDoclinks(nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                                                                nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                                                                nullptr, 0, nullptr, 0);
    ASSERT_EQ(status, 0);
    // The call's own result and the chunk's Status are separate: a refused write shows in Status
    // while the result is still 0.
    if (chunks_.back()->Status == kStatusBadStructure) {
      EXPECT_EQ(StoredRecords(), stored);
      return;
    }
    ASSERT_EQ(chunks_.back()->Status, 0);
    ASSERT_TRUE(LoadsAgain());
    size_t i = 0;
    for (int k = 1; k <= count; ++k) {
      const std::string definition = "Doclink " + std::to_string(k);
      for (int32_t property : kLinkProperties) {
        Ask(definition.c_str(), kActionLinkValue, property);
        EXPECT_EQ(std::string(session_.ScratchText3), before[i++]) << definition << " " << property;
      }
    }
    links += count;
  }, true);
  if (!bodies) GTEST_SKIP() << "no rich text bodies";
  if (!links) GTEST_SKIP() << "no document links in the fixtures";
}

}  // namespace
}  // namespace enginetest
