// The table of copies through the append action of another chunk: the
// leading paragraph, the paragraph-ID base and the record range, through
// the copy engine end to end.
#include "copy/copy.h"
#include "richtext/records/record_header.h"
#include "format/record_signatures.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/record_nodes.h"

namespace {

using enginetest::Bytes;
using enginetest::CdStream;
using testsupport::ParagraphDefinition;

uint16_t Sig(const Bytes& r) { return testsupport::NodeSignatureOf(r); }

// Both left margins get the same value, so a test can recognise its own definition by that margin.
Bytes Pab(uint16_t id, uint16_t left) {
  ParagraphDefinition d;
  d.id = id;
  d.left_margin = d.first_line_left_margin = left;
  return testsupport::PabDefinitionRecord(d);
}

class CopyTable : public enginetest::EngineTest {
 protected:
  // Appends the source records (another note's "Body") to the end of the
  // target "own" text: the stored records after the target's own.
  std::vector<Bytes> AppendChunk(const CdStream& source_records, uint16_t base, uint32_t first = 0,
                                 uint32_t last = 0) {
    UseRecords(CdStream{Pab(1, 720), testsupport::PabReferenceRecord(1), testsupport::TextRecord("own")});
    // Counted before the action runs, because this count is what separates the target's records
    // from the copies.
    const size_t own = StoredRecords().size();
    const plat::NOTEID id = db_.AddDocument({testsupport::CompositeItem("Body", source_records)});
    testsupport::OpenNote note(db_.handle(), id);
    KavelRTItem source(&session_);
    EXPECT_EQ(source.ConnectBackend(note.handle(), "Body", 0), 0);
    auto* other = new KavelRTChunk(&session_, &source);
    EXPECT_EQ(other->DefineChunk(nullptr, "Everything"), other);
    // Both ends of the range are written on each call, zeros included, so a range from an earlier
    // call in the same session does not carry over.
    session_.Globals->TargetFirstRecord = first;
    session_.Globals->TargetLastRecord = last;
    KavelRTChunk* target = Chunk("Everything");
    status_ = ProcessRichTextAction(target, note_, name_.c_str(), kActionAppendRTChunk, base, 0, 0, 0, nullptr,
                                    nullptr, nullptr, nullptr, other);
    // The source chunk goes while its item and the open note still exist; those two are released
    // on return.
    delete other;
    const std::vector<Bytes> all = StoredRecords();
    // The minimum keeps the start iterator inside the list if fewer records are stored than before
    // the append.
    return std::vector<Bytes>(all.begin() + std::ptrdiff_t(std::min(own, all.size())), all.end());
  }
  plat::STATUS status_ = 0;
};

// No source holds a paragraph record of its own, and the text-only copy gives the baseline.
// Comparing against it cancels out whatever paragraphs an append adds regardless of the first
// record.
TEST_F(CopyTable, LeadingParagraphOnlyBeforeADefinitionOrReference) {
  auto paragraphs = [](const std::vector<Bytes>& records) {
    return std::count_if(records.begin(), records.end(), [](const Bytes& r) { return Sig(r) == kSigParagraph; });
  };
  const auto with_definition = AppendChunk(CdStream{Pab(3, 2000), testsupport::PabReferenceRecord(3),
                                                    testsupport::TextRecord("a")}, 0);
  const auto with_reference = AppendChunk(CdStream{testsupport::PabReferenceRecord(1), testsupport::TextRecord("a")}, 0);
  const auto with_text = AppendChunk(CdStream{testsupport::TextRecord("a")}, 0);
  EXPECT_EQ(paragraphs(with_definition), paragraphs(with_text) + 1);
  EXPECT_EQ(paragraphs(with_reference), paragraphs(with_text) + 1);
}

// The offset is the base plus one: paragraph 3 with base 7 becomes 3 + 8 = 11. The definition and
// both references must move together, or the copied text would lose its paragraph format.
TEST_F(CopyTable, BaseSevenGivesOffsetEight) {
  const auto records = AppendChunk(CdStream{Pab(3, 2000), testsupport::PabReferenceRecord(3),
                                            testsupport::TextRecord("a"), testsupport::ParagraphRecord(),
                                            testsupport::PabReferenceRecord(3), testsupport::TextRecord("b")}, 7);
  ASSERT_EQ(status_, 0);
  std::vector<uint16_t> ids;
  for (const Bytes& r : records) {
    // The margin 2000 tells the source's definition from the target's 720. The ID sits at byte 4
    // of a definition but at byte 2 of a reference.
    if (Sig(r) == kSigPabDefinition && ReadWord(r.data() + kPabLeftMargin) == 2000) ids.push_back(ReadWord(r.data() + 4));
    if (Sig(r) == kSigPabReference) ids.push_back(ReadWord(r.data() + 2));
  }
  EXPECT_EQ(ids, (std::vector<uint16_t>{11, 11, 11}));
}

// The range counts from 1 and includes both ends, so 5 to 9 gives 9 - 5 + 1 = 5 records. The
// source holds text records only, so "t5" is record 5.
TEST_F(CopyTable, RangeFiveToNineCopiesFiveRecords) {
  CdStream source;
  for (int i = 1; i <= 12; ++i) source.Add(testsupport::TextRecord("t" + std::to_string(i)));
  const auto records = AppendChunk(source, 0, 5, 9);
  ASSERT_EQ(status_, 0);
  std::vector<std::string> texts;
  for (const Bytes& r : records) {
    if (Sig(r) == kSigText && r.size() > 8) texts.emplace_back(r.begin() + 8, r.end());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"t5", "t6", "t7", "t8", "t9"}));
}

}  // namespace
