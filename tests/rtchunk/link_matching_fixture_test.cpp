// The real notes: every rich text body matched against a lookup view keyed
// by words of its own text, and copied whole into another document.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copied_records.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "format/statuses.h"
#include "platform/note.h"
#include "session/text_nocase.h"
#include "tests/support/fixtures.h"
#include "tests/support/stored_records.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "tests/support/view_notes.h"

namespace {

using testsupport::Bytes;

constexpr size_t kTextStart = 8;
constexpr size_t kKeysPerBody = 12;
// A key field value gives a key only when it is longer than "MinLength=".
constexpr size_t kMinLength = 3;
constexpr size_t kShortestKey = kMinLength + 1;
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

std::string MinLengthOption() { return "MinLength=" + std::to_string(kMinLength); }

// ---- what a copy of an item holds

// The record writer writes the copy as it writes any item: of consecutive
// empty text records only the first is kept; a table begin that follows
// neither a paragraph, an END nor a table extension gets a paragraph record
// before it; a paragraph definition inside a table takes the cell's margins
// (left and first-line margins only raised, the right one only lowered) and
// the flag bits 0x184; a numbered link carries its link entry. Every other
// record is copied byte for byte, odd ones with a zero pad byte.
enum class CopiedAs { kSame, kCellParagraph, kLinkWithEntry };

struct ExpectedRecord {
  Bytes bytes;
  CopiedAs as;
};

uint16_t Word(const Bytes& r, size_t offset) { return uint16_t(r[offset] | r[offset + 1] << 8); }
bool NamesText(const Bytes& r) { return r.size() >= 6 && Word(r, 4) == kSigText; }

std::vector<ExpectedRecord> ExpectedCopy(const Bytes& source) {
  std::vector<ExpectedRecord> out;
  uint16_t last = 0;
  bool empty_text_last = false;
  int tables = 0;
  for (const testsupport::StoredRecord& r : testsupport::SplitRecords(source)) {
    const uint16_t s = r.signature;
    const bool empty_text = s == kSigText && r.bytes.size() == kTextStart;
    if (empty_text && empty_text_last) continue;
    if (IsTableBeginSignature(s) && last != kSigParagraph && last != kSigEnd && last != kSigPreTable)
      out.push_back({Bytes{uint8_t(kSigParagraph), 2}, CopiedAs::kSame});
    CopiedAs as = CopiedAs::kSame;
    if (s == kSigPabDefinition && tables > 0) as = CopiedAs::kCellParagraph;
    if (IsNumberedLinkRecord(r.bytes.data(), s, uint32_t(r.bytes.size()))) as = CopiedAs::kLinkWithEntry;
    out.push_back({r.bytes, as});
    tables += IsTableBeginSignature(s) - IsTableEndSignature(s);
    // A BEGIN of text leaves the writer's text state as it was.
    if (!(s == kSigBegin && NamesText(r.bytes))) empty_text_last = empty_text;
    last = s;
  }
  return out;
}

// A paragraph definition in a cell: the same but for the margins and flags.
void ExpectCellParagraph(const Bytes& copy, const Bytes& source) {
  ASSERT_EQ(copy.size(), source.size());
  for (size_t at = 0; at < copy.size(); ++at) {
    const bool margin = at >= kPabLeftMargin && at < kPabFirstLineMargin + 2;
    const bool flags = at >= kPabFlags && at < kPabFlags + 2;
    if (!margin && !flags) {
      EXPECT_EQ(copy[at], source[at]) << "byte " << at;
    }
  }
  EXPECT_GE(Word(copy, kPabLeftMargin), Word(source, kPabLeftMargin));
  EXPECT_GE(Word(copy, kPabFirstLineMargin), Word(source, kPabFirstLineMargin));
  EXPECT_LE(Word(copy, kPabRightMargin), Word(source, kPabRightMargin));
  EXPECT_EQ(Word(copy, kPabFlags), Word(source, kPabFlags) | 0x184);
}

void ExpectCopyOf(const Bytes& copy, const Bytes& source) {
  const std::vector<testsupport::StoredRecord> copied = testsupport::SplitRecords(copy);
  const std::vector<ExpectedRecord> expected = ExpectedCopy(source);
  ASSERT_EQ(copied.size(), expected.size());
  for (size_t i = 0; i < copied.size(); ++i) {
    SCOPED_TRACE("record " + std::to_string(i));
    const Bytes& got = copied[i].bytes;
    const ExpectedRecord& want = expected[i];
    if (want.as == CopiedAs::kCellParagraph) {
      ExpectCellParagraph(got, want.bytes);
    } else if (want.as == CopiedAs::kLinkWithEntry) {
      const uint16_t s = SignatureAt(want.bytes, 0);
      EXPECT_EQ(copied[i].signature, s == kSigDocLinkIndexed ? kSigDocLinkInline : s);
    } else {
      EXPECT_EQ(got, want.bytes);
    }
  }
  EXPECT_EQ(copy, testsupport::WithZeroPads(copy)) << "pad bytes are zero";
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

TEST_F(FixtureMatching, EveryWholeWordOutsideHotspotsIsLinkedOnceAndTheTextStays) {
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
      EXPECT_EQ(item.LinkMatching("", lookup.path().c_str(), "Words", "Word", nullptr, MinLengthOption().c_str()), 0);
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

TEST_F(FixtureMatching, CopyItemGivesTheSourceRecordsAsTheRecordWriterWritesThem) {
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
    ExpectCopyOf(testsupport::StoredRecords(stored.handle(), composite.item_name),
                 testsupport::StoredRecords(note, composite.item_name));
  });
}

}  // namespace
