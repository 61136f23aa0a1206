// Every fixture body written as a CD-record file and copied back into an
// empty item: the same records, with paragraph IDs shifted by the base.
#include <cstdio>

#include "copy/copy.h"
#include "richtext/records/record_header.h"
#include "format/record_signatures.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/fixtures.h"

namespace {

using enginetest::Bytes;
using enginetest::CdStream;

// The records of a stored stream, each as its bytes.
std::vector<Bytes> Split(const Bytes& stream) {
  std::vector<Bytes> records;
  for (const auto& [offset, length] : testsupport::RecordSpans(stream))
    records.emplace_back(stream.begin() + std::ptrdiff_t(offset), stream.begin() + std::ptrdiff_t(offset + length));
  return records;
}

// The record as the copy should give it: its paragraph IDs shifted.
Bytes Shifted(Bytes record, uint16_t shift) {
  const uint16_t first = ReadWord(record.data());
  const uint16_t signature = HeaderFormOf(first) == HeaderForm::kByte ? uint16_t(first & 0xFF) : first;
  ShiftParagraphIds(record.data(), signature, uint32_t(record.size()), shift);
  return record;
}

class CompositeFileFixtures : public enginetest::EngineTest {};

TEST_F(CompositeFileFixtures, BodiesComeBackWithShiftedIds) {
  TARNO_REQUIRE_FIXTURES();
  const auto& notes = testsupport::FixtureNotes();
  testsupport::TestDatabase source_db("fixtures.nsf");
  const auto imported = testsupport::ImportFixtures(source_db, notes);
  size_t bodies = 0, records = 0;
  for (const auto& composite : testsupport::FixtureComposites(notes)) {
    if (composite.item_name == "$Fonts") continue;
    const testsupport::ImportedFixture* found = testsupport::FindImported(imported, composite.note);
    ASSERT_NE(found, nullptr);
    SCOPED_TRACE(composite.note->folder + " " + composite.item_name);
    const std::string path = data_dir().File("body.cd");
    {
      testsupport::OpenNote note(source_db.handle(), found->id);
      KavelRTItem item(&session_);
      ASSERT_EQ(item.ConnectBackend(note.handle(), composite.item_name.c_str(), 0), 0);
      const plat::STATUS written = WriteItemToCDFile(&item, path.c_str());
      // A "$Fonts" that is not composite data (design notes keep a text
      // list there) makes no CD-record file.
      if (written == kStatusBadInput && item.Error == 0) continue;
      ASSERT_EQ(written, 0);
    }
    UseRecords(CdStream{testsupport::ParagraphRecord()});
    KavelRTChunk* chunk = Chunk("Everything");
    session_.Globals->PABID = 3;
    std::string text1 = path, text2;
    ASSERT_EQ(Run(chunk, kActionAppendImportFile, 0, text1.data(), text2.data()), 0);
    const std::vector<Bytes> got = StoredRecords();
    std::vector<Bytes> expected;
    // Font tables are merged into the item's, not written. The record
    // writer's own rules: an empty text record right after another is
    // dropped, and a table begins after a paragraph record.
    auto signature = [](const Bytes& r) {
      const uint16_t first = ReadWord(r.data());
      return HeaderFormOf(first) == HeaderForm::kByte ? uint16_t(first & 0xFF) : first;
    };
    auto empty_text = [&](const Bytes& r) { return signature(r) == kSigText && r.size() == 8; };
    uint16_t last = kSigParagraph;
    for (const Bytes& record : Split(testsupport::WithZeroPads(composite.records))) {
      if (signature(record) == kSigFontTable) continue;
      if (empty_text(record) && !expected.empty() && empty_text(expected.back())) continue;
      if (IsTableBeginSignature(signature(record)) && last != kSigParagraph && last != kSigEnd &&
          last != kSigPreTable)
        expected.push_back(testsupport::ParagraphRecord());
      expected.push_back(Shifted(record, 128));
      last = signature(record);
    }
    ASSERT_GE(got.size(), expected.size());
    // The item's own paragraph comes first; a body left as that lone
    // paragraph is stored as no item at all.
    const std::vector<Bytes> tail(got.begin() + (got.empty() ? 0 : 1), got.end());
    if (tail.size() != expected.size()) ADD_FAILURE() << "count " << tail.size() << " vs " << expected.size();
    size_t differ = 0;
    for (size_t i = 0; i < std::min(tail.size(), expected.size()); ++i)
      if (tail[i] != expected[i] && ++differ < 4) {
        std::string a, b;
        for (uint8_t x : tail[i]) a += std::to_string(x) + " ";
        for (uint8_t x : expected[i]) b += std::to_string(x) + " ";
        ADD_FAILURE() << "record " << i << " signature " << ReadWord(expected[i].data()) << "\n got " << a.substr(0, 300) << "\n exp " << b.substr(0, 300);
      }
    ++bodies;
    records += expected.size();
  }
  EXPECT_GT(bodies, 0u);
  EXPECT_GE(records, bodies);
}

}  // namespace
