// Loading stored rich text into a record list: header forms, padding, side
// blocks, text items, MIME items, several items of one name, and damaged
// values.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/charset.h"
#include "platform/environment.h"
#include "richtext/records/record_header.h"
#include "format/statuses.h"
#include "tests/richtext/records/record_store_test.h"

namespace recordstore {
namespace {

using testsupport::HeaderForm;
using testsupport::Record;
using testsupport::RecordWithLength;

// The second byte selects the form. 0xFF means a word length follows (0x82 0xFF 90 0 is signature
// 0xFF82, length 90), and 0x00 means a four-byte length follows (0x10 0x27 0 0 is 10000).
// Otherwise that byte is itself the length. The word form keeps 0xFF in its signature, while the
// long form gives the low byte alone.
TEST(RecordHeader, ReadsTheThreeFormsAndRefusesBadOnes) {
  struct Case {
    const char* what;
    Bytes bytes;
    plat::STATUS status;
    uint32_t length;
    uint16_t signature;
  };
  // The last two rows stand on either side of the limit: 0xFF7D is 65405 and is kept, while 0xFF7E
  // is 65406 and comes back as 64894 with a status. A caller that ignored the status would take
  // the shortened length for the stored one.
  const Case cases[] = {
      {"byte form", {0x83, 0x04, 0, 0}, 0, 4, 131},
      {"word form", {0x82, 0xFF, 90, 0}, 0, 90, 0xFF82},
      {"long form", {0x01, 0x00, 0x10, 0x27, 0, 0}, 0, 10000, 1},
      {"zero length", {0x83, 0x00}, kStatusNotFound, 0, 0},
      {"zero signature", {0x00, 0x04, 0, 0}, kStatusNotFound, 0, 0},
      {"word header cut off", {0x82, 0xFF, 90}, kStatusNotFound, 0, 0},
      {"long header cut off", {0x01, 0x00, 0x10, 0x27}, kStatusNotFound, 0, 0},
      {"longest kept", {0x01, 0x00, 0x7D, 0xFF, 0, 0}, 0, 65405, 1},
      {"longer is cut", {0x01, 0x00, 0x7E, 0xFF, 0, 0}, kStatusTruncated, 64894, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both start at zero, so a refused header passes whether the reader leaves them alone or
    // writes zeros.
    uint32_t length = 0;
    uint16_t signature = 0;
    EXPECT_EQ(ReadRecordHeader(c.bytes.data(), uint32_t(c.bytes.size()), &length, &signature),
              c.status);
    EXPECT_EQ(length, c.length);
    EXPECT_EQ(signature, c.signature);
  }
}

// Adds nothing to the base fixture; it only gives these tests a suite name of their own.
class Loader : public RecordStoreTest {};

TEST_F(Loader, RecordsBecomeNumberedNodesWithPaddingAndFullParagraphBuffers) {
  CdStream records{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1),
                   testsupport::TextRecord("odd"), testsupport::ParagraphRecord(),
                   testsupport::TextRecord("even")};
  UseRecords(records);
  ListPtr list = Load();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->load_status, 0);
  EXPECT_FALSE(list->load_incomplete);
  auto nodes = Nodes(list.get());
  ASSERT_EQ(nodes.size(), 5u);
  const uint16_t types[] = {0xFF82, 131, 0xFF85, 129, 0xFF85};
  // The lengths are those of the headers, without padding: a text record has 8 bytes before its
  // characters, so "odd" gives 11 and "even" gives 12. The byte that pads the 11 to 12 is not
  // counted.
  const uint32_t lengths[] = {70, 4, 11, 2, 12};
  for (size_t i = 0; i < nodes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(nodes[i]->record_type, types[i]);
    EXPECT_EQ(nodes[i]->record_length, lengths[i]);
    EXPECT_EQ(nodes[i]->record_number, i + 1);
    EXPECT_EQ(nodes[i]->prev, i ? nodes[i - 1] : nullptr);
    // Compared as a whole and not as one bit, so a node that also carried kNodeOwnsText would fail
    // here.
    EXPECT_EQ(nodes[i]->flags, kNodeOwnsData);
  }
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(nodes[2]->data) + 8, 3), "odd");
  // Index 11 lies one past record_length, so the node's buffer has to be larger than the record it
  // holds.
  EXPECT_EQ(nodes[2]->data[11], 0) << "odd records get a zero byte behind them";
  // Paragraph definitions and references can be rewritten as 90-byte records.
  for (const cdrecord_info* n : {nodes[0], nodes[1]}) {
    // This reads bytes 70 to 89 behind the definition and 4 to 89 behind the reference, so both
    // buffers must really be 90 bytes long and zeroed past the record.
    for (uint32_t i = n->record_length; i < 90; ++i) ASSERT_EQ(n->data[i], 0);
  }
  ASSERT_TRUE(list->first_segment);
  // One item makes one segment, so the first is also the current one. Its record numbers count
  // from 1 and include both ends.
  EXPECT_EQ(list->first_segment, list->current_segment);
  EXPECT_EQ(list->first_segment->first_record_number, 1u);
  EXPECT_EQ(list->first_segment->last_record_number, 5u);
}

// What was learnt of a list holds while the records generation stays: a
// load changes it, once for the reading rather than once per node (every
// change is a write to one number all threads share).
TEST_F(Loader, ALoadChangesTheRecordsGenerationOnceNotPerRecord) {
  CdStream records;
  for (int i = 0; i < 200; ++i) records.Add(testsupport::TextRecord("text " + std::to_string(i)));
  records.Add(testsupport::TextRecord(std::string(5000, 'x')));  // kept in a shared block
  UseRecords(records);
  // Read after the item has been stored, so that only changes made by the load itself are counted.
  const uint64_t before = RecordsGeneration();
  ListPtr list = Load();
  ASSERT_TRUE(list);
  ASSERT_EQ(Nodes(list.get()).size(), 201u);
  const uint64_t changes = RecordsGeneration() - before;
  // The lower bound matters as much as the upper one: a load that left the generation alone would
  // let stale knowledge of an earlier list pass as current. One change per node would give at
  // least 201.
  EXPECT_GE(changes, 1u);
  EXPECT_LE(changes, 2u);
}

// The trace level is read when the load starts and holds for all the load
// does: the steps of reading a value above level 2, a line for each node
// made above level 3.
TEST_F(Loader, TraceLinesFollowTheLevelReadWhenTheLoadStarts) {
  struct Case {
    const char* level;
    bool steps;
    bool per_node;
  };
  const Case cases[] = {{"2", false, false}, {"3", true, false}, {"4", true, true}};
  UseRecords(CdStream{testsupport::TextRecord("one"), testsupport::TextRecord("two")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // A log that does not exist yet counts as empty, so the first case can run before anything has
    // been written.
    const auto log_size = [] {
      std::error_code ec;
      const auto size = std::filesystem::file_size(plat::LogPath(), ec);
      return ec ? std::uintmax_t{0} : size;
    };
    // Each load adds to the same log. Remembering its size and seeking there later keeps lines of
    // earlier cases out of this one's search.
    const std::uintmax_t start = log_size();
    setenv("TarnoDebug", c.level, 1);
    ListPtr list = Load();
    // Cleared before the first assertion, because a failed ASSERT returns from the test and would
    // leave the level set for the tests that follow.
    unsetenv("TarnoDebug");
    ASSERT_TRUE(list);
    std::ifstream in(plat::LogPath(), std::ios::binary);
    in.seekg(static_cast<std::streamoff>(start));
    const std::string log{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The searches match the wording of the trace lines, so rewording a line in the loader has to
    // be followed here.
    EXPECT_EQ(log.find("SBR - Step 5a - body_storage_ allocated") != std::string::npos, c.steps) << log;
    EXPECT_EQ(log.find("SBR_1 - Step 8 #2") != std::string::npos, c.per_node) << log;
  }
}

TEST_F(Loader, TextListItemBecomesOneTextRecordInTheDefaultFont) {
  UseNote({testsupport::TextListItem("Body", {"a", "b"})});
  ListPtr list = Load();
  auto nodes = Nodes(list.get());
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0]->record_type, 0xFF85);
  EXPECT_EQ(nodes[0]->record_length, 11u);
  // Signature 0xFF85, length word 11, four font bytes, then the entries joined by a semicolon: 4 +
  // 4 + 3 = 11.
  const Bytes expected{0x85, 0xFF, 11, 0, 1, 0, 0, 10, 'a', ';', 'b'};
  EXPECT_EQ(Bytes(nodes[0]->data, nodes[0]->data + 11), expected);
  // Only the built record counts as used here. A composite value also counts its two-byte type
  // word.
  EXPECT_EQ(list->first_segment->used, 11u);
}

// A text item longer than one text record holds: the record keeps what it
// can, and the list says it is not whole, so that no edit stores the cut
// text over the item. A text that fits exactly is whole.
TEST_F(Loader, TextItemLongerThanARecordIsLoadedCutAndSaysSo) {
  struct Case {
    size_t length;
    bool cut;
  };
  // 65341 characters and the 8 bytes before them make a record of 65349 bytes, the longest a text
  // item gives. One character more has the same record length, and only the status and the
  // incomplete mark tell the two apart.
  for (const Case c : {Case{65341, false}, Case{65342, true}, Case{70000, true}}) {
    SCOPED_TRACE(c.length);
    UseNote({testsupport::TextItem("Body", std::string(c.length, 'x'), 0)});
    ListPtr list = Load();
    auto nodes = Nodes(list.get());
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0]->record_length, std::min<size_t>(c.length, 65341) + 8);
    EXPECT_EQ(list->load_status, c.cut ? kStatusTruncated : 0);
    EXPECT_EQ(bool(list->load_incomplete), c.cut);
  }
  // The cut falls between two characters: a character the limit would
  // split is left out whole.
  const std::string han = plat::Utf8ToLmbcs("\xE4\xB8\xAD");
  // The sums below rest on three bytes: 65340 + 3 passes the limit of 65341 by two, so one byte of
  // the character would still fit. The record must end at 65340 instead of taking that byte.
  ASSERT_EQ(han.size(), 3u);
  UseNote({testsupport::TextItem("Body", std::string(65340, 'x') + han, 0)});
  ListPtr list = Load();
  auto nodes = Nodes(list.get());
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(nodes[0]->record_length, 65340u + 8);
  EXPECT_EQ(list->load_status, kStatusTruncated);
}

TEST_F(Loader, MimePartsOfAMimeItemStayRaw) {
  const Bytes part{1, 0, 2, 0, 3, 0, 4, 0, 5, 0};
  UseNote({{"Body", plat::TYPE_MIME_PART, 0, part}, {"Body", plat::TYPE_MIME_PART, 0, part}});
  // The container kind has to be on the item before the load that is to see it.
  item_->Backend->container_type = kContainerMime;
  ListPtr list = Load();
  // No record nodes are made from MIME parts; the two values are found only as segments, in item
  // order.
  EXPECT_EQ(list->first_record, nullptr);
  ASSERT_TRUE(list->first_segment && list->first_segment->next);
  EXPECT_EQ(list->first_segment->next->index, 1);
  // The segment buffer starts with the two-byte type word, so the part's own ten bytes begin at
  // offset 2.
  Bytes stored(list->first_segment->buffer, list->first_segment->buffer + list->first_segment->used);
  EXPECT_EQ(Bytes(stored.begin() + 2, stored.end()), part);
  EXPECT_EQ(list->data_type, plat::TYPE_MIME_PART);
}

TEST_F(Loader, ItemsOfOneNameFormOneListWithASegmentEach) {
  CdStream first{testsupport::TextRecord("one"), testsupport::ParagraphRecord()};
  CdStream second{testsupport::TextRecord("two")};
  // An item of another name stands between the two, and must neither end the list nor take a
  // segment index.
  UseNote({testsupport::CompositeItem("Body", first), testsupport::TextItem("Other", "x"),
           testsupport::CompositeItem("Body", second)});
  ListPtr list = Load();
  auto nodes = Nodes(list.get());
  ASSERT_EQ(nodes.size(), 3u);
  // Record numbers run on across segments: the first holds 1 to 2 and the second 3 to 3, while the
  // segment indexes count from 0.
  EXPECT_EQ(nodes[2]->record_number, 3u);
  const rtsegment_info* a = list->first_segment;
  ASSERT_TRUE(a && a->next);
  EXPECT_EQ(a->index, 0);
  EXPECT_EQ(a->next->index, 1);
  EXPECT_EQ(a->last_record_number, 2u);
  EXPECT_EQ(a->next->first_record_number, 3u);
  EXPECT_EQ(a->next->last_record_number, 3u);
}

// An empty value still gets a segment, whose used size of 2 is the type word alone. Code that
// walks segments therefore cannot take one as proof that there are records.
TEST_F(Loader, ValueWithOnlyItsTypeWordGivesAnEmptyListWithOneSegment) {
  UseRecords(CdStream{});
  ListPtr list = Load();
  ASSERT_TRUE(list);
  EXPECT_EQ(list->first_record, nullptr);
  ASSERT_TRUE(list->first_segment);
  EXPECT_EQ(list->first_segment->used, 2u);
  EXPECT_EQ(list->load_status, 0);
}

TEST_F(Loader, NamesDecideWhetherThereIsAList) {
  UseNote({testsupport::CompositeItem("0Body", CdStream{testsupport::TextRecord("x")})}, "0Body");
  // The temporary list lives until the end of this statement, so only the count may be used; the
  // node pointers must not be kept.
  EXPECT_EQ(Nodes(Load().get()).size(), 1u) << "a name that begins with 0 loads";
  // An empty or null name gives no list at all, whereas a name that no item bears gives an empty
  // list with status 0. Callers have to tell a null list from an empty one.
  testsupport::SetItemName(*item_, "");
  EXPECT_FALSE(Load());
  testsupport::SetItemName(*item_, nullptr);
  EXPECT_FALSE(Load());
  testsupport::SetItemName(*item_, "Missing");
  ListPtr missing = Load();
  ASSERT_TRUE(missing) << "a missing item is no error";
  EXPECT_EQ(missing->first_record, nullptr);
  EXPECT_EQ(missing->load_status, 0);
  EXPECT_FALSE(missing->load_incomplete);
}

TEST_F(Loader, TablesGiveTheirCellsAndBeginsSideBlocks) {
  using namespace testsupport;
  CdStream records{PreTableBeginRecord(2, 3), TableBeginRecord(),
                   TableCellRecord({.row = 0, .column = 0}), TableCellRecord({.row = 0, .column = 2}),
                   TableBeginRecord({.nested = true}),
                   TableCellRecord({.row = 0, .column = 0, .nested = true}),
                   TableEndRecord(true),
                   TableCellRecord({.row = 1, .column = 1}), TableEndRecord(),
                   TableCellRecord({.row = 0, .column = 0, .nested = true})};
  UseRecords(records);
  ListPtr list = Load();
  auto nodes = Nodes(list.get());
  ASSERT_EQ(nodes.size(), 10u);
  // The cast has to fit the record type: table begins carry a table block, cells a cell block.
  // Nodes 1 and 4 are the outer and the nested begin.
  auto* outer = static_cast<const table_side_block*>(SideBlockOf(nodes[1]));
  auto* inner = static_cast<const table_side_block*>(SideBlockOf(nodes[4]));
  ASSERT_TRUE(outer && inner);
  // The outer cells reach row 1 and column 2, counted from zero, which makes 2 rows and 3 columns,
  // as the pre-table record also says. The nested table has no such record and matches its single
  // cell at 0, 0.
  EXPECT_EQ(outer->rows, 2);
  EXPECT_EQ(outer->columns, 3);
  EXPECT_EQ(inner->rows, 1);
  EXPECT_EQ(inner->columns, 1);
  auto* cell = static_cast<const cell_side_block*>(SideBlockOf(nodes[2]));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->pretable, nodes[0]);
  EXPECT_EQ(cell->table_begin, nodes[1]);
  auto* nested_cell = static_cast<const cell_side_block*>(SideBlockOf(nodes[5]));
  ASSERT_TRUE(nested_cell);
  // Null and not nodes[0]: a nested table without its own pre-table record must not inherit the
  // outer one's.
  EXPECT_EQ(nested_cell->pretable, nullptr);
  EXPECT_EQ(nested_cell->table_begin, nodes[4]);
  auto* after_nested = static_cast<const cell_side_block*>(SideBlockOf(nodes[7]));
  ASSERT_TRUE(after_nested);
  // Once the nested table has ended, cells belong to the outer table again, so the loader has to
  // remember the enclosing table while it is inside the inner one.
  EXPECT_EQ(after_nested->table_begin, nodes[1]);
  EXPECT_EQ(SideBlockOf(nodes[0]), nullptr);
  EXPECT_EQ(nodes[9]->record_type, 164) << "a cell outside any table is held as 164";
  EXPECT_EQ(SideBlockOf(nodes[9]), nullptr);
}

TEST_F(Loader, GraphicsAndBitmapHeadersKnowWhereTheyWereStored) {
  using namespace testsupport;
  const Bytes graphic = Record(153, Bytes(23, 7), HeaderForm::Long);    // 29 bytes, padded
  const Bytes bitmap = Record(149, Bytes(32, 1), HeaderForm::Long);     // 38 bytes
  CdStream first{TextRecord("a"), graphic};
  CdStream second{ParagraphRecord(), bitmap};
  UseNote({CompositeItem("Body", first), CompositeItem("Body", second)});
  ListPtr list = Load();
  auto nodes = Nodes(list.get());
  ASSERT_EQ(nodes.size(), 4u);
  auto* g = static_cast<const offset_side_block*>(SideBlockOf(nodes[1]));
  auto* b = static_cast<const offset_side_block*>(SideBlockOf(nodes[3]));
  ASSERT_TRUE(g && b);
  // The text takes 9 bytes and a pad, the graphic 29 and a pad, so the offset is 2 + 10 + 30 = 42.
  // It marks the end of the graphic; the bitmap's offset below marks its start.
  EXPECT_EQ(g->offset, 2u + 10u + 30u) << "end of the graphic, type word and pad byte counted";
  EXPECT_EQ(g->segment_index, 0);
  // Offsets count from the start of the record's own value, not from the first one, so they mean
  // nothing without segment_index.
  EXPECT_EQ(b->offset, 2u + 2u) << "start of the bitmap header in the second value";
  EXPECT_EQ(b->segment_index, 1);
}

TEST_F(Loader, NumericReferencesGoOnlyToTextsWithMultibyteCharacters) {
  using namespace testsupport;
  const std::string lmbcs_cjk = plat::Utf8ToLmbcs("\xE4\xB8\xAD");  // U+4E2D
  ASSERT_GT(lmbcs_cjk.size(), 1u);
  CdStream records{TextRecord("plain " + plat::Utf8ToLmbcs("\xC3\xA9")),
                   TextRecord("x" + lmbcs_cjk + "y")};
  UseRecords(records);
  // The argument asks for numeric references; the loads without it leave text as stored.
  ListPtr list = Load(1);
  auto nodes = Nodes(list.get());
  ASSERT_EQ(nodes.size(), 2u);
  // The accented letter is not ASCII, yet its text gets no side block: only the multibyte
  // character calls for one.
  EXPECT_EQ(SideBlockOf(nodes[0]), nullptr);
  auto* side = static_cast<const text_side_block*>(SideBlockOf(nodes[1]));
  ASSERT_TRUE(side);
  EXPECT_TRUE(nodes[1]->flags & kNodeOwnsText);
  // 0x4E2D is 20013 in decimal. The length is 10 and leaves out the zero byte that follows the
  // text.
  EXPECT_EQ(std::string(side->text, side->length), "x&#20013;y");
  EXPECT_EQ(side->text[side->length], '\0');
}

// A side text holds at most 65,535 bytes: a text whose references would
// take more keeps its own bytes rather than a side text cut short.
TEST_F(Loader, ReferencesTooLongForASideTextLeaveTheRecordsOwnText) {
  using namespace testsupport;
  std::string text;
  // 8200 references of 8 bytes make 65600, just over the limit, while the stored text is far
  // shorter and still fits one record.
  for (int i = 0; i < 8200; ++i) text += plat::Utf8ToLmbcs("\xE4\xB8\xAD");  // "&#20013;" each
  CdStream records{TextRecord(text)};
  UseRecords(records);
  ListPtr list = Load(1);
  auto nodes = Nodes(list.get());
  ASSERT_EQ(nodes.size(), 1u);
  EXPECT_EQ(SideBlockOf(nodes[0]), nullptr);
  EXPECT_FALSE(nodes[0]->flags & kNodeOwnsText);
}

// Damaged values: the load keeps what came before the damage, says how it
// ended and marks the list as not whole, so that it is not written back.
TEST_F(Loader, DamagedValuesKeepTheRecordsBeforeTheDamage) {
  using namespace testsupport;
  // Ten bytes, an even length, so the damage that is appended starts exactly where the next header
  // is expected.
  const Bytes good = TextRecord("ok");
  struct Case {
    const char* what;
    Bytes damage;
    plat::STATUS status;
  };
  // Some damage leaves the status at 0, so a caller must also look at load_incomplete before
  // writing back. The last row has a length of 64383, which the header reader would accept, but
  // loading sets a lower limit.
  const Case cases[] = {
      {"zero-length header", {0x85, 0xFF, 0, 0}, kStatusBadStructure},
      {"length past the end", RecordWithLength(0xFF85, HeaderForm::Word, 400, Bytes(8, 'x')), 0},
      {"length below two", {0x83, 0x01, 0, 0}, 0},
      {"longer than one segment", RecordWithLength(1, HeaderForm::Long, 70000, Bytes(70000 - 6, 0)),
       kStatusTruncated},
      {"too long to convert", Record(1, Bytes(64383 - 6, 0), HeaderForm::Long), kStatusTruncated},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes value = good;
    value.insert(value.end(), c.damage.begin(), c.damage.end());
    // A good record follows the damage, and the count of one node shows that the load does not
    // pick up again behind it.
    value.insert(value.end(), good.begin(), good.end());
    UseNote({{"Body", plat::TYPE_COMPOSITE, 0, value}});
    ListPtr list = Load();
    ASSERT_TRUE(list);
    EXPECT_EQ(Nodes(list.get()).size(), 1u);
    EXPECT_EQ(list->load_status, c.status);
    EXPECT_TRUE(list->load_incomplete);
  }
}

TEST_F(Loader, ZeroLengthHeaderInALaterItemEndsOnlyThatItem) {
  using namespace testsupport;
  Bytes damaged = TextRecord("b");
  // The text record has 9 bytes. Without the pad the bad header would start at an odd offset and
  // be read one byte off.
  PadToEven(damaged);
  damaged.insert(damaged.end(), {0x85, 0xFF, 0, 0});
  UseNote({CompositeItem("Body", CdStream{TextRecord("a")}),
           {"Body", plat::TYPE_COMPOSITE, 0, damaged},
           CompositeItem("Body", CdStream{TextRecord("c")})});
  ListPtr list = Load();
  EXPECT_EQ(Nodes(list.get()).size(), 3u);
  // The same header in a lone value gives kStatusBadStructure. Here the items before and after it
  // still load, and only the incomplete mark tells of the loss.
  EXPECT_EQ(list->load_status, 0);
  EXPECT_TRUE(list->load_incomplete);
}

TEST_F(Loader, OddRecordAtTheVeryEndNeedsNoPadByte) {
  Bytes value = testsupport::TextRecord("abc");  // 11 bytes, no pad stored
  UseNote({{"Body", plat::TYPE_COMPOSITE, 0, value}});
  ListPtr list = Load();
  EXPECT_EQ(Nodes(list.get()).size(), 1u);
  // Stepping over the absent pad leads to offset 12, one past the 11 stored bytes, and that must
  // not count as damage.
  EXPECT_FALSE(list->load_incomplete);
}

TEST_F(Loader, ItemDataTypeOfTheFirstItem) {
  UseNote({testsupport::TextItem("Subject", "x"),
           testsupport::CompositeItem("Body", CdStream{testsupport::TextRecord("a")})});
  EXPECT_EQ(GetItemDataType(note_, "Subject"), plat::TYPE_TEXT);
  EXPECT_EQ(GetItemDataType(note_, "Body"), plat::TYPE_COMPOSITE);
  // Zero stands for no such item, so callers need no separate status.
  EXPECT_EQ(GetItemDataType(note_, "None"), 0);
}

}  // namespace
}  // namespace recordstore
