// Writing record lists back: item sizes, the replacement of the stored items
// without loss, MIME parts, and the checksum text.
#include <cstring>
#include <string>
#include <utility>

#include "richtext/records/record_header.h"
#include "richtext/records/writeback.h"
#include "format/statuses.h"
#include "tests/richtext/records/record_store_test.h"

namespace recordstore {
namespace {

using testsupport::HeaderForm;
using testsupport::Record;

// Both ways of writing a list: keeping its nodes, and letting each go once
// its record is written (a commit's).
using list_writer = plat::STATUS (*)(rtbody_info*, KavelRTItem*);
constexpr std::pair<const char*, list_writer> kWriters[] = {
    {"keeping", WriteRichTextRecords}, {"releasing", WriteRichTextRecordsReleasing}};

class Writeback : public RecordStoreTest {
 protected:
  // Appends a node holding a copy of the record to the list.
  static void AddNode(rtbody_info* list, const Bytes& record) {
    cdrecord_info* tail = list->first_record;
    while (tail && tail->next) tail = tail->next;
    uint16_t signature = 0;
    uint32_t length = 0;
    ASSERT_EQ(ReadRecordHeader(record.data(), uint32_t(record.size()), &length, &signature), 0);
    cdrecord_info* added = tail;
    ASSERT_EQ(AppendRecordNodeCopy(record.data(), signature, uint32_t(record.size()), &added), 0);
    if (!tail) list->first_record = added;
  }
};

TEST_F(Writeback, LongListsAreSplitIntoItemsThatStartWithWholeRecords) {
  CdStream records;
  for (int i = 0; records.Records().size() < 100000; ++i)
    records.Add(testsupport::TextRecord(std::string(size_t(10 + i % 90), char('a' + i % 26))));
  for (const auto& [way, write] : kWriters) {
    SCOPED_TRACE(way);
    UseRecords(records);
    ListPtr list = Load();
    ASSERT_EQ(Nodes(list.get()).size(), records.RecordCount());
    ASSERT_EQ(write(list.get(), item_.get()), 0);
    const std::vector<Bytes> values = StoredValues();
    EXPECT_EQ(values.size(), 3u);
    size_t offset = 0;
    size_t record = 0;
    for (const Bytes& value : values) {
      EXPECT_LE(value.size(), kMaxStoredItem);
      EXPECT_EQ(ReadWord(value.data()), plat::TYPE_COMPOSITE);
      while (record < records.RecordCount() && records.OffsetOf(record) < offset) ++record;
      EXPECT_EQ(records.OffsetOf(record), offset) << "each item starts with a whole record";
      offset += value.size() - 2;
    }
    EXPECT_EQ(StoredRecords(), records.Records());
  }
}

TEST_F(Writeback, ARecordLongerThanAnItemGetsAnItemOfItsOwn) {
  const Bytes big = Record(124, Bytes(60000, 3), HeaderForm::Long);
  CdStream records{testsupport::TextRecord("a"), big, testsupport::TextRecord("b")};
  for (const auto& [way, write] : kWriters) {
    SCOPED_TRACE(way);
    UseRecords(records);
    ListPtr list = Load();
    ASSERT_EQ(write(list.get(), item_.get()), 0);
    const std::vector<Bytes> values = StoredValues();
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(values[1].size(), 2 + big.size());
    EXPECT_EQ(StoredRecords(), records.Records());
  }
}

TEST_F(Writeback, EmptyListOrALoneParagraphLeavesNoItem) {
  UseRecords(CdStream{testsupport::TextRecord("old")});
  ListPtr list = Load();
  FreeRecordNodes(&session_, list.get());
  ASSERT_EQ(WriteRichTextRecords(list.get(), item_.get()), 0);
  EXPECT_TRUE(StoredValues().empty());

  UseRecords(CdStream{testsupport::TextRecord("old")});
  list = Load();
  FreeRecordNodes(&session_, list.get());
  AddNode(list.get(), testsupport::ParagraphRecord());
  ASSERT_EQ(WriteRichTextRecords(list.get(), item_.get()), 0);
  EXPECT_TRUE(StoredValues().empty()) << "a lone 2-byte record makes no item";
}

TEST_F(Writeback, AParagraphAfterAFullItemIsKept) {
  // The last record is a lone paragraph in an item of its own: it is part
  // of the body, not a body of its own.
  constexpr size_t kFull = kMaxStoredItem - 2;  // the records of a full item
  CdStream records;
  while (records.Records().size() + 198 <= kFull) records.Add(testsupport::TextRecord(std::string(190, 'x')));
  records.Add(testsupport::TextRecord(std::string(kFull - records.Records().size() - 8, 'y')));
  ASSERT_EQ(records.Records().size(), kFull);
  records.Add(testsupport::ParagraphRecord());
  for (const auto& [way, write] : kWriters) {
    SCOPED_TRACE(way);
    UseRecords(records);
    ListPtr list = Load();
    ASSERT_EQ(write(list.get(), item_.get()), 0);
    EXPECT_EQ(StoredValues().size(), 2u);
    EXPECT_EQ(StoredRecords(), records.Records());
  }
}

// A record that cannot be stored fails the write after items were already
// appended: those go again and the note keeps its old items.
TEST_F(Writeback, FailedWriteLeavesTheNoteAsItWas) {
  CdStream old_records;
  for (int i = 0; i < 3000; ++i) old_records.Add(testsupport::TextRecord("old text " + std::to_string(i)));
  UseNote(testsupport::CompositeItems("Body", old_records, 30000));
  const std::vector<Bytes> before = StoredValues();
  ASSERT_GT(before.size(), 1u);

  ListPtr list = Load();
  for (int i = 0; i < 6000; ++i) AddNode(list.get(), testsupport::TextRecord("new"));
  cdrecord_info* tail = list->first_record;
  while (tail->next) tail = tail->next;
  tail->record_length = kLongestConvertible + 1;  // cannot be converted
  EXPECT_EQ(WriteRichTextRecords(list.get(), item_.get()), kStatusBadStructure);
  EXPECT_EQ(StoredValues(), before);
  tail->record_length = 12;

  // And without an item to convert with, nothing is touched either.
  EXPECT_EQ(WriteRichTextRecords(list.get(), nullptr), kStatusBadInput);
  EXPECT_EQ(StoredValues(), before);
  EXPECT_EQ(WriteRichTextRecords(nullptr, item_.get()), 0);
}

TEST_F(Writeback, MimePartsAreWrittenBackAsTheyWereLoaded) {
  const Bytes part1(40, 1);
  const Bytes part2(31, 2);
  UseNote({{"Body", plat::TYPE_MIME_PART, 0, part1}, {"Body", plat::TYPE_MIME_PART, 0, part2}});
  item_->Backend->container_type = kContainerMime;
  ListPtr list = Load();
  ASSERT_EQ(WriteRichTextRecords(list.get(), item_.get()), 0);
  const std::vector<Bytes> values = StoredValues();
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(ReadWord(values[0].data()), plat::TYPE_MIME_PART);
  EXPECT_EQ(Bytes(values[0].begin() + 2, values[0].end()), part1);
  EXPECT_EQ(Bytes(values[1].begin() + 2, values[1].end()), part2);
}

TEST_F(Writeback, FailedMimeWriteReportsItsStatusAndKeepsTheNote) {
  UseNote({{"Body", plat::TYPE_MIME_PART, 0, Bytes(40, 1)}});
  item_->Backend->container_type = kContainerMime;
  ListPtr list = Load();
  const std::vector<Bytes> before = StoredValues();
  list->first_segment->used = 1;  // a part too short to hold its type word
  EXPECT_NE(WriteRichTextRecords(list.get(), item_.get()), 0);
  EXPECT_EQ(StoredValues(), before);
}

TEST_F(Writeback, ChecksumTextOfTheStoredItems) {
  // Two values of 61 and 62 bytes (type words included): 123 in all.
  UseNote({{"Body", plat::TYPE_COMPOSITE, 0, Bytes(61 - 2, 1)},
           {"Body", plat::TYPE_COMPOSITE, 0, Bytes(62 - 2, 2)}});
  // Byte sum: type words 1+1, then 59 ones and 60 twos; weighted over the
  // first value only: the ones at positions 2..60 (the type word's 1 stands
  // at position 0 and adds nothing).
  uint32_t weighted = 0;
  for (uint32_t i = 2; i < 61; ++i) weighted += i;
  const uint32_t sum = 2 + 59 + 120;
  char buffer[64];
  ASSERT_EQ(item_->CalculateRTItemCRC(buffer, 4, 3), 0);
  char expected[64];
  std::snprintf(expected, sizeof expected, "0123%03u%03u", sum % 1000, weighted % 1000);
  EXPECT_STREQ(buffer, expected);
  ASSERT_EQ(item_->CalculateRTItemCRC(buffer, 0, 3), 0);
  EXPECT_EQ(std::strlen(buffer), 6u);
  EXPECT_STREQ(buffer, expected + 4);
  ASSERT_EQ(item_->CalculateRTItemCRC(buffer, 2, 0), 0);
  EXPECT_STREQ(buffer, "23") << "only the last digits stay";
  ASSERT_EQ(item_->CalculateRTItemCRC(buffer, 0, 0), 0);
  EXPECT_STREQ(buffer, "");

  // Digit counts beyond what a number has give leading zeros, however many.
  for (const uint16_t digits : {uint16_t(10), uint16_t(31), uint16_t(32), uint16_t(40), uint16_t(300)}) {
    SCOPED_TRACE(digits);
    std::string wide(3u * digits + 8, 'z');
    ASSERT_EQ(item_->CalculateRTItemCRC(wide.data(), digits, digits), 0);
    char tail[64];
    std::snprintf(tail, sizeof tail, "%u", sum);
    const std::string zeros(digits - 3, '0');
    EXPECT_EQ(std::string(wide.c_str()), zeros + "123" + std::string(digits - std::strlen(tail), '0') + tail +
                                             std::string(digits - std::to_string(weighted).size(), '0') +
                                             std::to_string(weighted));
  }

  testsupport::SetItemName(*item_, "Missing");
  ASSERT_EQ(item_->CalculateRTItemCRC(buffer, 2, 1), 0);
  EXPECT_STREQ(buffer, "0000");
  item_->Handle = 0;
  ASSERT_EQ(item_->CalculateRTItemCRC(buffer, 2, 1), 0);
  EXPECT_STREQ(buffer, "") << "an item without a note gives an empty text";
}

}  // namespace
}  // namespace recordstore
