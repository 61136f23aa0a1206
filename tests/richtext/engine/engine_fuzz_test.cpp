// Seeded fuzzing of the walk and the matcher: random record sequences under
// every kind of definition, read-only and modifying, never crash and report
// only the statuses the engine knows.
#include <random>
#include <vector>

#include "richtext/records/record_header.h"
#include "session/pool.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"

namespace enginetest {
namespace {

// RandomList draws from this table twice: for a record's own signature and, one time in three, for
// the word at offset 4, where a BEGIN (221) or END (222) names the record kind it brackets.
constexpr uint16_t kSignatures[] = {129,    131,    0xFF82, 0xFF85, 0xFFE4, 0xFFC3, 163,    164,    165,
                                    207,    208,    209,    0xFFFB, 221,    222,    0xFFAD, 0xFFA9, 174,
                                    170,    127,    153,    149,    124,    125,    0xFF8A, 0xFFFE, 0xFF68,
                                    0xFFF4, 0xFFF5, 108,    183,    185,    0xFFCB, 0xFFC9, 0xFF7A, 0xFFAC,
                                    0xFFCC, 0xFFCD, 111,    110,    89,     0xFF92, 166,    0xFFBB, 0xFF8F};

// Each entry becomes a chunk once, ahead of the rounds, so one chunk meets many unrelated record
// lists.
constexpr const char* kDefinitions[] = {
    "Everything", "Table 1", "Table *; Row 2; Column 1", "Text 2", "StylizedText 1", "Paragraph 2",
    "Before Table 1", "After Section 1", "Inside Section 1", "Outside Hotspot 1", "Starts With Table 1",
    "Ends With Text 2", "Graphic 1", "Field 1", "RTField 1", "BulletList 1", "TextParagraph 1",
    "PreTableParagraph 1", "PageBreak 1", "Text starts 'a' 1", "Text font 'Bold' 1", "Table name 'x' 1",
    "Layer 1", "XML 1", "NonBlankText 2", "Record 3", "Table 1; Row *", "Section *; Text *",
};

// The edits the fuzzing runs on random records.
struct Edit {
  uint16_t code;
  int32_t number1, number2, number3;
  const char* text1;
  const char* text2;
};
constexpr Edit kEdits[] = {
    {kActionChangeFont, 1, 0, 0, "Bold", nullptr},
    {kActionChangeParagraph, 0, 0, 0, "Justify=Right", nullptr},
    {kActionReplaceText, 1, 1, 0x1F, "x", "a"},
    {kActionHighlightText, 0, 1, 0, nullptr, "a"},
    {kActionRemove, 0, 0, 0, nullptr, nullptr},
    {kActionRemoveHotspots, 0, 0, 0, nullptr, nullptr},
    {kActionRemoveLinks, 1, 0, 0, nullptr, nullptr},
    {kActionRemoveSections, 0, 0, 0, nullptr, nullptr},
    {kActionChangeDoclinks, 0, 0, 0, nullptr, nullptr},
    {kActionMakeLink, 0, 0, 0, nullptr, nullptr},
};

class EngineFuzz : public EngineTest {
 protected:
  // Replaces the item's loaded list by random records.
  void RandomList(std::mt19937& random) {
    // Must run before the pointer is overwritten below, or the previous round's list would be
    // lost.
    ReleaseRecordList(&session_, item_->Backend->records);
    auto* list = static_cast<rtbody_info*>(TARNO_ALLOC(&session_, sizeof(rtbody_info), 1));
    cdrecord_info* tail = nullptr;
    // Gives 0 to 39 records, so empty lists are tried too; then the loop is skipped and
    // last_record is null.
    const int count = int(random() % 40);
    for (int i = 0; i < count; ++i) {
      const uint16_t signature = kSignatures[random() % std::size(kSignatures)];
      uint8_t bytes[160] = {};
      // Lengths run from 2 to 151, odd ones included, and stay inside the 160-byte buffer even
      // when rounded up to 152.
      const uint32_t length = 2 + random() % 150;
      for (uint32_t k = 2; k < length; ++k) bytes[k] = uint8_t(random() % 4 == 0 ? random() : 0);
      WriteWord(bytes, signature);
      // Half the records state their true length here; the others keep whatever the loop left, so
      // the stated length can disagree with the one given to the node.
      if (random() % 2) WriteWord(bytes + 2, uint16_t(length));
      // With a length below 6 this word reaches past the record's end, but still lies inside the
      // buffer.
      if (random() % 3 == 0) WriteWord(bytes + 4, kSignatures[random() % std::size(kSignatures)]);
      // The last argument is the length rounded up to even: 7 gives 8, and 8 stays 8.
      cdrecord_info* node = NewOwningRecordNode(bytes, signature, length, length + (length & 1));
      // Numbers rise from 1 in list order, which is what lets the test compare the first and last
      // target records.
      node->record_number = uint32_t(i + 1);
      if (tail) LinkRecordNodeAfter(tail, node);
      else list->first_record = node;
      tail = node;
    }
    list->last_record = tail;
    item_->Backend->records = list;
  }
};

TEST_F(EngineFuzz, RandomRecordsUnderEveryKindOfDefinition) {
  // RandomList goes through item_->Backend, so an item has to be loaded before the first round.
  UseRecords(CdStream{testsupport::TextRecord("seed")});
  item_->CacheRecords = 1;  // the edits stay in memory
  std::vector<KavelRTChunk*> chunks;
  for (const char* definition : kDefinitions) chunks.push_back(Chunk(definition));
  // The fixed seed makes each run repeat the same rounds. Adding, removing or reordering a draw
  // changes all the rounds after it.
  std::mt19937 random(20261212);
  for (int round = 0; round < 3000; ++round) {
    RandomList(random);
    KavelRTChunk* chunk = chunks[random() % chunks.size()];
    const bool modify = random() % 3 == 0;
    // Clears the range of the round before; a locate that sets neither number then passes the
    // order check as 0 <= 0.
    session_.Globals->TargetFirstRecord = session_.Globals->TargetLastRecord = 0;
    // Drawn in read-only rounds as well, so the code printed by a failure there names an edit that
    // did not run.
    const Edit& edit = kEdits[random() % std::size(kEdits)];
    const plat::STATUS status =
        modify ? ProcessRichTextAction(chunk, note_, name_.c_str(), edit.code, edit.number1, edit.number2,
                                       edit.number3, 0, const_cast<char*>(edit.text1), const_cast<char*>(edit.text2),
                                       nullptr, nullptr, nullptr)
               : Run(chunk, kActionLocate);
    // Formulas met by the replacement answer the platform's statuses; a link
    // without its target answers 1028.
    if (!modify || edit.code != kActionReplaceText) {
      ASSERT_TRUE(status == 0 || status == kStatusBadInput || status == kStatusBadStructure ||
                  status == kStatusBufferTooSmall || status == kStatusBadArgument)
          << status << " " << edit.code;
    }
    if (!modify && !status) {
      ASSERT_LE(session_.Globals->TargetFirstRecord, session_.Globals->TargetLastRecord);
    }
    // Checked after failed rounds too: no output list may stay attached when the next round
    // replaces the records.
    ASSERT_EQ(item_->Backend->OutputRecords, nullptr);
  }
}

}  // namespace
}  // namespace enginetest
