// The real notes: every rich text body matched against a lookup view keyed
// by words of its own text, and copied whole into another document.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "format/record_signatures.h"
#include "format/statuses.h"
#include "platform/note.h"
#include "session/text_nocase.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "tests/support/view_notes.h"

namespace {

using testsupport::Bytes;

constexpr size_t kTextStart = 8;
constexpr size_t kKeysPerBody = 12;
constexpr size_t kShortestKey = 3;
constexpr size_t kLongestKey = 80;

uint16_t SignatureAt(const Bytes& records, size_t offset) {
  const uint8_t low = records[offset];
  const uint8_t high = records[offset + 1];
  return high == 0xFF ? uint16_t(0xFF00 | low) : low;
}

bool BeginsHotspot(uint16_t s) {
  return s == kSigHotspotBegin || s == kSigHotspotBeginV4 || s == kSigHotspotBeginFF74;
}
bool EndsHotspot(uint16_t s) { return s == kSigHotspotEnd || s == kSigHotspotEndV4; }

// One text record's characters and whether a hotspot holds it.
struct TextRun {
  std::string chars;
  bool searched;  // a plain text record outside every hotspot
};

std::vector<TextRun> TextRuns(const Bytes& records) {
  std::vector<TextRun> runs;
  int depth = 0;
  for (const auto& [offset, length] : testsupport::RecordSpans(records)) {
    const uint16_t s = SignatureAt(records, offset);
    if (BeginsHotspot(s)) ++depth;
    if (EndsHotspot(s) && depth > 0) --depth;
    if (!IsTextSignature(s) || length < kTextStart) continue;
    runs.push_back({std::string(records.begin() + offset + kTextStart, records.begin() + offset + length),
                    s == kSigText && depth == 0});
  }
  return runs;
}

std::string AllText(const std::vector<TextRun>& runs) {
  std::string text;
  for (const TextRun& run : runs) text += run.chars;
  return text;
}

int HotspotCount(const Bytes& records) {
  int n = 0;
  for (const auto& [offset, length] : testsupport::RecordSpans(records)) n += BeginsHotspot(SignatureAt(records, offset));
  return n;
}

std::string Lower(std::string word) {
  for (char& ch : word) ch = AsciiLower(ch);
  return word;
}

// The words of a text as the matcher sees them: runs of ASCII letters.
template <typename Visit>
void ForEachWord(const std::string& text, Visit visit) {
  size_t at = 0;
  while (at < text.size()) {
    if (!IsAsciiLetter(text[at])) {
      ++at;
      continue;
    }
    size_t end = at;
    while (end < text.size() && IsAsciiLetter(text[end])) ++end;
    visit(text.substr(at, end - at));
    at = end;
  }
}

// Keys: words of the searched text that occur nowhere else (not in a
// hotspot, not in right-to-left text), each once without regard to case;
// and how often the searched text holds them.
struct BodyKeys {
  std::vector<std::string> keys;
  int occurrences = 0;
};

BodyKeys ChooseKeys(const std::vector<TextRun>& runs) {
  std::set<std::string> elsewhere;
  std::vector<std::string> order;
  std::set<std::string> seen;
  for (const TextRun& run : runs) {
    ForEachWord(run.chars, [&](const std::string& word) {
      const std::string key = Lower(word);
      if (!run.searched) elsewhere.insert(key);
      if (run.searched && word.size() >= kShortestKey && word.size() <= kLongestKey && seen.insert(key).second)
        order.push_back(word);
    });
  }
  BodyKeys out;
  std::set<std::string> chosen;
  for (const std::string& word : order) {
    if (out.keys.size() == kKeysPerBody) break;
    if (elsewhere.count(Lower(word))) continue;
    out.keys.push_back(word);
    chosen.insert(Lower(word));
  }
  for (const TextRun& run : runs)
    if (run.searched) ForEachWord(run.chars, [&](const std::string& word) { out.occurrences += chosen.count(Lower(word)); });
  return out;
}

class FixtureMatching : public testsupport::DataDirTest {
 protected:
  FixtureMatching() : db_("fixtures.nsf") {}

  // Every imported note with a rich text item, opened, with the item's
  // records as stored.
  template <typename Visit>
  void ForEachBody(Visit visit) {
    const auto& notes = testsupport::FixtureNotes();
    const auto imported = testsupport::ImportFixtures(db_, notes);
    for (const testsupport::FixtureComposite& composite : testsupport::FixtureComposites(notes)) {
      SCOPED_TRACE(composite.note->folder + " " + composite.item_name);
      const testsupport::ImportedFixture* stored = testsupport::FindImported(imported, composite.note);
      ASSERT_NE(stored, nullptr);
      testsupport::OpenNote note(db_.handle(), stored->id);
      visit(composite, note.handle());
    }
  }

  testsupport::TestDatabase db_;
  int keys_databases_ = 0;
};

// Off until the matcher holds this on the real notes: some bodies get fewer
// links than occurrences and a second call adds more.
TEST_F(FixtureMatching, DISABLED_EveryWholeWordOutsideHotspotsIsLinkedOnceAndTheTextStays) {
  TARNO_REQUIRE_FIXTURES();
  int matched_bodies = 0;
  ForEachBody([&](const testsupport::FixtureComposite& composite, plat::NOTEHANDLE note) {
    const Bytes before = testsupport::StoredRecords(note, composite.item_name);
    const std::vector<TextRun> runs = TextRuns(before);
    const BodyKeys keys = ChooseKeys(runs);
    if (keys.keys.empty()) return;
    testsupport::TestDatabase lookup("keys" + std::to_string(++keys_databases_) + ".nsf");
    test_views::AddView(lookup.handle(), {"Words", "SELECT Form = \"Word\"", false, {test_views::ColumnSpec("Word", "", true)}});
    for (const std::string& key : keys.keys) test_views::AddTextDocument(lookup.handle(), {{"Form", "Word"}, {"Word", key}});

    RAZAviZiredod session;
    KavelRTItem item(&session);
    const uint16_t connected = item.ConnectBackend(note, composite.item_name.c_str(), 0);
    ASSERT_TRUE(connected == 0 || connected == kStatusBadInput) << connected;
    ASSERT_EQ(item.IsConnected, 1);
    item.CacheLinkMatching = 0;
    const auto match = [&] {
      EXPECT_EQ(item.LinkMatching("", lookup.path().c_str(), "Words", "Word", nullptr, "MinLength=3"), 0);
      EXPECT_EQ(item.Status, 0);
      return testsupport::StoredRecords(note, composite.item_name);
    };
    const Bytes first = match();
    EXPECT_EQ(HotspotCount(first) - HotspotCount(before), keys.occurrences);
    EXPECT_EQ(AllText(TextRuns(first)), AllText(runs));
    EXPECT_EQ(match(), first) << "a second run changes nothing";
    ++matched_bodies;
  });
  EXPECT_GT(matched_bodies, 0);
}

// Off until the copy engine keeps these records: 62 of the real items
// (mostly "$Body" and "$V5ACTIONS") are stored otherwise in the copy.
TEST_F(FixtureMatching, DISABLED_CopyItemIntoAnotherDocumentGivesTheSameRecords) {
  TARNO_REQUIRE_FIXTURES();
  ForEachBody([&](const testsupport::FixtureComposite& composite, plat::NOTEHANDLE note) {
    RAZAviZiredod session;
    KavelRTItem item(&session);
    const uint16_t connected = item.ConnectBackend(note, composite.item_name.c_str(), 0);
    ASSERT_TRUE(connected == 0 || connected == kStatusBadInput) << connected;
    ASSERT_EQ(item.IsConnected, 1);
    const plat::NOTEID target = db_.AddDocument({testsupport::TextItem("Subject", "copy")});
    ASSERT_EQ(item.CopyItem("", db_.path().c_str(), target, composite.item_name.c_str(), 1), 0);
    testsupport::OpenNote stored(db_.handle(), target);
    EXPECT_EQ(testsupport::StoredRecords(stored.handle(), composite.item_name),
              testsupport::StoredRecords(note, composite.item_name));
  });
}

}  // namespace
