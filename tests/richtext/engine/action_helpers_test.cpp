// The engine's shared helpers: row-sort comparators, the paragraph
// definition in force, text groups, the merged-cell search, keyword choices
// and the digests of stored content.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "richtext/engine/action_digests.h"
#include "richtext/engine/action_edge_work.h"
#include "richtext/engine/action_groups.h"
#include "richtext/construct/paragraph_in_force.h"
#include "richtext/engine/action_sort.h"
#include "richtext/engine/action_values.h"
#include "richtext/engine/record_window.h"
#include "richtext/records/record_header.h"
#include "richtext/model/rtbackend.h"
#include "session/md5.h"
#include "format/statuses.h"
#include "tests/support/engine_fixture.h"
#include "richtext/model/action_context.h"

namespace enginetest {
namespace {

using namespace testsupport;

// The key's length goes in beside its pointer, so the key is the whole literal. The cast drops
// const only to fit the field: a comparator that wrote through the key would write into a string
// literal.
rowsort_info Row(uint32_t first, const char* key, int fixed = 0) {
  return {first, first, const_cast<char*>(key), uint16_t(std::strlen(key)), fixed};
}

// Takes the rows by value, so one const list can be sorted again by each comparator. qsort gives
// no promise about equal elements, so any settled order among equal keys must come from the
// comparator itself.
std::vector<uint32_t> SortedOrder(std::vector<rowsort_info> rows, int (*compare)(const void*, const void*)) {
  std::qsort(rows.data(), rows.size(), sizeof(rowsort_info), compare);
  std::vector<uint32_t> order;
  for (const rowsort_info& r : rows) order.push_back(r.first_record);
  return order;
}

TEST(RowSort, ComparatorsOrderKeysAndKeepHeadingRowsFirst) {
  // The collation is a setting outside the rows that the text comparators read. It is set before
  // the first comparison and put back to 0 at the end, so that later tests do not inherit the 2.
  SetSortCollation(0);
  const std::vector<rowsort_info> numbers = {Row(1, "10"), Row(2, "9"), Row(3, "")};
  // By number an empty key comes first, then 9, then 10. By text "10" comes before "9", because
  // '1' is less than '9'.
  EXPECT_EQ(SortedOrder(numbers, CompareSortRowsByNumber), (std::vector<uint32_t>{3, 2, 1}));
  EXPECT_EQ(SortedOrder(numbers, CompareSortRowsByNumberReverse), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(SortedOrder(numbers, CompareSortRowsByText), (std::vector<uint32_t>{3, 1, 2}));

  const std::vector<rowsort_info> words = {Row(1, "pear"), Row(2, "Apple"), Row(3, "apple"), Row(4, "zebra", 1),
                                           Row(5, "banana", 1)};
  EXPECT_EQ(SortedOrder(words, CompareSortRowsByText), (std::vector<uint32_t>{4, 5, 2, 3, 1}))
      << "heading rows first in their own order; equal keys by place";
  // Reversing turns only the keys around. Headings 4 and 5 stay in front in their own order, and
  // the equal pair 2 and 3 keeps its order by place, so pear moves ahead of them.
  EXPECT_EQ(SortedOrder(words, CompareSortRowsByTextReverse), (std::vector<uint32_t>{4, 5, 1, 2, 3}));
  SetSortCollation(2);
  EXPECT_NE(CompareSortRowsByText(&words[1], &words[2]), 0) << "case counts when asked";
  SetSortCollation(0);
}

// Calls the engine's helpers directly on a context built here instead of going through an action.
// A test stores records, takes a Context over them, points a helper at a Node and reads what it
// wrote from Output.
class Helpers : public EngineTest {
 protected:
  // A context over the item's loaded records, with a writer on the item.
  rtaction_info* Context(const char* definition = "Everything") {
    KavelRTChunk* chunk = Chunk(definition);
    EXPECT_EQ(Run(chunk, kActionLocate), 0);  // loads the records
    // Frees the context of an earlier call, so a pointer kept from that call must not be used
    // again.
    context_ = std::make_unique<rtaction_info>();
    context_->session = &session_;
    context_->chunk = chunk;
    EXPECT_EQ(InitRecordWriter(&context_->writer, &session_, item_.get()), 0);
    return context_.get();
  }
  // Runs before the base fixture is destroyed, while the session and item are still there to
  // release the written records with.
  ~Helpers() override {
    if (item_ && item_->Backend) ReleaseRecordList(&session_, item_->Backend->OutputRecords);
  }
  std::vector<Bytes> Output() const { return RecordBytes(item_->Backend->OutputRecords); }
  // Numbers count from 1 in stored order: after a paragraph definition and its reference, the next
  // record is 3. A number that no record carries gives null.
  cdrecord_info* Node(uint32_t number) const {
    cdrecord_info* n = item_->Backend->records->first_record;
    while (n && n->record_number != number) n = n->next;
    return n;
  }
  std::unique_ptr<rtaction_info> context_;
};

// Each row a sort-key action meets takes an entry; the array stops at the
// most its 16-bit count can say, and later rows take none.
TEST_F(Helpers, RowSortEntriesStopAtTheMostTheCountHolds) {
  constexpr uint32_t kMost = 65535;
  rtaction_info c{};
  c.session = &session_;
  c.action_code = kActionSortKeys;
  // Runs 65536 times, once more than the count can hold. The last call must still return 0 but add
  // nothing.
  for (uint32_t row = 0; row <= kMost; ++row) {
    c.walked_records = row + 1;
    ASSERT_EQ(PerformEdgeWorkBefore(nullptr, 0, 0, &c), 0) << "row " << row;
  }
  // A 16-bit count that went on past 65535 would have wrapped to 0 here.
  ASSERT_EQ(c.sort_count, kMost);
  EXPECT_EQ(c.sort_entries[0].first_record, 1u);
  EXPECT_EQ(c.sort_entries[kMost - 1].first_record, kMost);
  EXPECT_EQ(c.sort_entries[kMost - 1].key_length, 0u);
  // The context is a local one, so the test frees its memory itself: first every key, since the
  // keys are reached through the array, then the array.
  for (uint32_t i = 0; i < c.sort_count; ++i) TARNO_FREE(&session_, c.sort_entries[i].key);
  TARNO_FREE(&session_, c.sort_entries);
}

TEST_F(Helpers, TheParagraphDefinitionInForce) {
  ParagraphDefinition three, five, five_again;
  three.id = 3;
  five.id = 5;
  five_again.id = 5;
  // The margin is what tells the two definitions with ID 5 apart; the first keeps the default of
  // 1440.
  five_again.left_margin = 720;
  UseRecords(CdStream{PabDefinitionRecord(three), PabReferenceRecord(3), TextRecord("a"),
                      PabDefinitionRecord(five), PabDefinitionRecord(five_again), PabReferenceRecord(5),
                      TextRecord("b")});
  rtaction_info* c = Context();
  struct Case {
    uint16_t wanted;
    uint16_t flags;
    uint16_t id;
    uint16_t left_margin;
  };
  // Without the first-hit flag a forward search goes on to the last match, so ID 5 gives margin
  // 720. With it the search stops at the first match: 1440 going forward, 720 going backward.
  const Case cases[] = {
      {kAnyPabId, kPabSearchForward, 5, 720},   // the largest ID, the last of them
      {3, kPabSearchForward, 3, 1440},
      {7, kPabSearchForward, 0, 1440},          // nobody carries it: the default
      {5, kPabSearchBackward | kPabSearchFirstHit, 5, 720},
      {5, kPabSearchForward | kPabSearchFirstHit, 5, 1440},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.wanted * 100 + k.flags);
    EXPECT_EQ(FindCurrentParagraphDefinition(k.wanted, k.flags, c), 0);
    EXPECT_EQ(c->found_pab_id, k.id);
    // The answer is read as raw record bytes, the ID at 4 and the left margin at 14. A miss must
    // also leave a readable definition in found_pab, with ID 0 and margin 1440.
    EXPECT_EQ(ReadWord(c->found_pab + 4), k.id);
    EXPECT_EQ(ReadWord(c->found_pab + 14), k.left_margin);
  }
  // Starts from a maximum that is too low, so the 5 has to come from the records and not from an
  // earlier search.
  c->max_pab_id = 4;
  FindLargestPABID(c);
  EXPECT_EQ(c->max_pab_id, 5);
}

TEST_F(Helpers, TextGroupsAreReemittedWholeOrWithNewText) {
  UseRecords(CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), BeginRecord(0xFF85), TextRecord("one"),
                      TextRecord("two"), EndRecord(0xFF85), TextRecord("after")});
  rtaction_info* c = Context();
  // Both copies below start from this node, the group's begin record.
  c->group_start = Node(3);
  ASSERT_EQ(CopyBeginEndGroup(nullptr, c), 0);
  std::vector<Bytes> out = Output();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], BeginRecord(0xFF85));
  EXPECT_EQ(out[1], TextRecord("one"));
  EXPECT_EQ(out[2], EndRecord(0xFF85)) << "the group's other text records are left out";

  // Empties the output and starts the writer afresh, so the three records counted next belong to
  // the second copy alone.
  ReleaseRecordList(&session_, item_->Backend->OutputRecords);
  ASSERT_EQ(InitRecordWriter(&c->writer, &session_, item_.get()), 0);
  // Signature 0xFF85 with the low byte first, then the length, 8, which is the size of the whole
  // array.
  const uint8_t header[8] = {0x85, 0xFF, 8, 0, 1, 0, 0, 10};
  ASSERT_EQ(CopyBeginEndGroupWithText("new", 3, header, c), 0);
  out = Output();
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1], TextRecord("new"));
  EXPECT_EQ(out[2], EndRecord(0xFF85));
}

TEST_F(Helpers, AMergedCellIsFoundFromACellItCovers) {
  // Row 1 and 2, columns 1 and 2 merged: the block's last cell carries the spans.
  TableCell last{.row = 1, .column = 1};
  last.row_span = 2;
  last.column_span = 2;
  UseRecords(CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), TextRecord("t"), ParagraphRecord(),
                      TableBeginRecord(), TableCellRecord({.row = 0, .column = 0}), TableCellRecord({.row = 0, .column = 1}),
                      TableCellRecord({.row = 1, .column = 0}), TableCellRecord(last), TableEndRecord()});
  rtaction_info* c = Context();
  ASSERT_EQ(LocateSpannedCell(7, c), 0);  // row 1, column 2
  // Cells are stored counting from 0 and answered counting from 1: record 7 holds row 0, column 1
  // and gives 1 and 2.
  EXPECT_EQ(c->number3, 1);
  EXPECT_EQ(c->number4, 2);
  EXPECT_EQ(c->number1, 2);
  EXPECT_EQ(c->number2, 2);
  ASSERT_EQ(LocateSpannedCell(9, c), 0);  // the merged cell itself covers itself
  EXPECT_EQ(c->number3, 2);
  EXPECT_EQ(c->number1, 2);
}

TEST_F(Helpers, RecordWindowWalksRefuseAnItemThatIsNotRichText) {
  UseItems({testsupport::CompositeItem("Body", CdStream{TextRecord("t")}), TextItem("Plain", "text")});
  rtaction_info* c = Context();
  char* own_name = item_->FieldName;
  // The context was built while the name still led to the rich text, so the refusal comes from the
  // helper's own walk. The literal is only lent and is taken back below.
  item_->FieldName = const_cast<char*>("Plain");
  EXPECT_EQ(LocateSpannedCell(1, c), kStatusBadInput);
  EXPECT_EQ(c->writer.error_detail, 20026);
  item_->FieldName = own_name;
  c->writer.error_detail = 0;
}

TEST_F(Helpers, DigestsOfMissingContent) {
  UseRecords(CdStream{TextRecord("t")});
  char digest[kMD5TextSize] = "x";
  // Each kind of missing content has its own status: an attachment that is not there, an empty
  // image name, and an image name that is not found.
  EXPECT_EQ(DigestAttachmentRecords(note_, digest, "nothing.cd"), kStatusBadArgument);
  EXPECT_EQ(DigestImageResource(&session_, db_.handle(), "", digest), kStatusBadInput);
  EXPECT_EQ(DigestImageResource(&session_, db_.handle(), "missing.gif", digest), kStatusNotFound);
}

// A keyword-choices record: font at 4, count at 8, flags at 10, a selected
// byte per choice from 12, the lengths from 14 + count, the texts after.
Bytes KeywordRecord(const std::vector<std::string>& choices, const std::string& selected, uint16_t flags) {
  ByteWriter body;
  const uint16_t count = uint16_t(choices.size());
  body.U32(FontId{}.Packed()).U16(count).U16(flags);
  // Choices beyond the end of the selection string count as not selected.
  for (size_t i = 0; i < count; ++i) body.U8(i < selected.size() ? uint8_t(selected[i]) : '0');
  // These two bytes put the lengths at 14 + count. With three choices the selected bytes are at 12
  // to 14, the lengths start at 17 and the texts at 23.
  body.Zeros(2);
  for (const std::string& choice : choices) body.U16(uint16_t(choice.size()));
  for (const std::string& choice : choices) body.Text(choice);
  return Record(0xFF8F, body.bytes());
}

// The text starts after 8 bytes, so the record must be at least that long. Line breaks are stored
// as zero bytes and are turned into newlines to compare.
std::string Lines(const Bytes& text_record) {
  std::string text(text_record.begin() + 8, text_record.end());
  std::replace(text.begin(), text.end(), '\0', '\n');
  return text;
}

TEST_F(Helpers, KeywordChoicesBecomeOneTextRecord) {
  struct Case {
    const char* what;
    std::vector<std::string> choices;
    const char* selected;
    uint16_t flags;
    uint16_t layout;
    const char* text;
  };
  // The lowest flag bit changes the marks from [ ] to ( ), and the bits above it say how many
  // choices share a line: 2 << 1 gives two. Layout 2 breaks after every choice regardless. Text
  // from a '|' on is dropped along with blanks before it, but a '|' at the very start is kept.
  const Case cases[] = {
      {"three columns, six choices", {"a", "b", "c", "d", "e", "f"}, "100001", 2 << 1, 1,
       "[x] a  [ ] b  \n[ ] c  [ ] d  \n[ ] e  [x] f  "},
      {"radio buttons in one column", {"Red |r", "g|x", "|whole"}, "010", 1, 1,
       "( ) Red  \n(x) g  \n( ) |whole  "},
      {"a line after every choice", {"a", "b"}, "00", 2 << 1, 2, "[ ] a  \n[ ] b  "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    UseRecords(CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), KeywordRecord(k.choices, k.selected, k.flags)});
    rtaction_info* c = Context();
    ASSERT_EQ(FormatKeywordChoices(c, Node(3), 0, k.layout), 0);
    const std::vector<Bytes> out = Output();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(Lines(out[0]), k.text);
  }
}

TEST_F(Helpers, KeywordChoicesWithoutMarksWriteTheSelectedOnes) {
  // Behind a hotspot begin the choices are written without marks.
  UseRecords(CdStream{PabDefinitionRecord({}), PabReferenceRecord(1), HotspotBeginRecord(1),
                      KeywordRecord({"one", "two", "three"}, "011", 0), HotspotEndRecord()});
  rtaction_info* c = Context();
  ASSERT_EQ(FormatKeywordChoices(c, Node(4), 0, 1), 0);
  const std::vector<Bytes> out = Output();
  ASSERT_EQ(out.size(), 1u);
  // The unselected "one" is left out, and a single blank follows each choice where the marked form
  // has two.
  EXPECT_EQ(Lines(out[0]), "two \nthree ");
  EXPECT_EQ(FormatKeywordChoices(c, nullptr, 0, 1), kStatusBadInput) << "no node and no walk";
}

}  // namespace
}  // namespace enginetest
