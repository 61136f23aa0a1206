// The import's record sink: the order of records at the insertion point,
// padding, empty text records giving way, and text records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "html/import/import_context.h"
#include "html/import/import_sink.h"
#include "richtext/records/records.h"

namespace {

// Checks the list that appended records form and the bytes each one holds, working on one zeroed
// import context per test. Add appends small tagged records, and Order walks the list from its
// head, checking each back link and the tail on the way, so a comparison of its string also checks
// that the list is whole. The insertion point decides where a record goes and moves on with each
// one added there. The fixture frees the nodes still in its own context's list at the end.
class ImportSink : public ::testing::Test {
 protected:
  // The zeroed context stands for an empty list with no insertion point, so the first records go
  // to the tail.
  ImportSink() { std::memset(&import_, 0, sizeof import_); }
  ~ImportSink() override {
    // FreeRecordNode gives back the node to go on with, so the loop never reads a node already
    // freed.
    cdrecord_info* node = import_.list_head;
    while (node) node = FreeRecordNode(nullptr, node);
  }
  // A record whose first byte tells it apart.
  void Add(uint8_t tag, uint32_t length = 4) {
    // The ASSERT inside this helper ends only Add. The calling test runs on and fails later in
    // Order.
    std::vector<uint8_t> record(length, tag);
    ASSERT_EQ(AppendImportedRecord(record.data(), uint16_t(0x100 + tag), length, &import_), 0);
  }
  // The list from its head as tags (text records as "t<text>").
  std::string Order() const {
    std::string out;
    const cdrecord_info* previous = nullptr;
    for (const cdrecord_info* node = import_.list_head; node; node = node->next) {
      EXPECT_EQ(node->prev, previous);
      previous = node;
      // The characters of a text record begin after its 8 byte header, so a record of 10 bytes
      // gives 2 characters.
      if (IsTextSignature(node->record_type))
        out += "t" + std::string(reinterpret_cast<const char*>(node->data) + 8, node->record_length - 8) + " ";
      else
        out += std::to_string(node->data[0]) + " ";
    }
    EXPECT_EQ(import_.list_tail, previous);
    return out;
  }
  html_import_context import_;
};

TEST_F(ImportSink, OddRecordsCarryAZeroPad) {
  // The sixth byte, 9, lies past the length of 5 passed in. The stored pad must be 0, which shows
  // that it is written and not copied from the source.
  const uint8_t record[6] = {1, 2, 3, 4, 5, 9};
  ASSERT_EQ(AppendImportedRecord(record, 0x42, 5, &import_), 0);
  const cdrecord_info* node = import_.list_head;
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node, import_.list_tail);
  EXPECT_EQ(node, import_.last_record);
  EXPECT_EQ(import_.insertion_point, nullptr);
  EXPECT_EQ(node->record_length, 5u);
  EXPECT_EQ(node->record_type, 0x42);
  EXPECT_EQ(std::vector<uint8_t>(node->data, node->data + 6), (std::vector<uint8_t>{1, 2, 3, 4, 5, 0}));
  EXPECT_TRUE(node->flags & kNodeOwnsData);
}

TEST_F(ImportSink, RecordsAtAMiddleInsertionPointKeepTheirOrder) {
  Add(1);
  Add(2);
  Add(3);
  // New records go after this node, here record 2, so 7, 8 and 9 land before 3 in the order they
  // were added.
  import_.insertion_point = import_.list_head->next;
  Add(7);
  Add(8);
  Add(9);
  EXPECT_EQ(Order(), "1 2 7 8 9 3 ");
  EXPECT_EQ(import_.insertion_point->data[0], 9);
  EXPECT_EQ(import_.last_record->data[0], 9);
  EXPECT_EQ(ImportAnchorRecord(&import_), import_.insertion_point);
  // Without an insertion point the next record goes to the tail, and the anchor is then that last
  // record.
  import_.insertion_point = nullptr;
  Add(4);
  EXPECT_EQ(Order(), "1 2 7 8 9 3 4 ");
  EXPECT_EQ(ImportAnchorRecord(&import_)->data[0], 4);
}

TEST_F(ImportSink, EmptyTextRecordsGiveWayToTheNextText) {
  Add(1);
  ASSERT_EQ(AppendImportedText("", 0, nullptr, &import_), 0);
  ASSERT_EQ(AppendImportedText("ab", 2, nullptr, &import_), 0);
  EXPECT_EQ(Order(), "1 tab ");
  // This empty text is followed by a record that is not text, so it stays and shows as "t" with
  // nothing after it.
  ASSERT_EQ(AppendImportedText("", 0, nullptr, &import_), 0);
  Add(2);
  EXPECT_EQ(Order(), "1 tab t 2 ");
  // Each text adds 20 and its length, so "ab" gives 22. The first empty text still counts,
  // although its record gave way.
  EXPECT_EQ(import_.paragraph_text, 20 + 22 + 20);

  // An empty text record that opens the list stays.
  html_import_context other{};
  ASSERT_EQ(AppendImportedText("", 0, nullptr, &other), 0);
  ASSERT_EQ(AppendImportedText("x", 1, nullptr, &other), 0);
  ASSERT_NE(other.list_head, nullptr);
  EXPECT_EQ(other.list_head->record_length, 8u);
  EXPECT_EQ(other.list_head->next->record_length, 9u);
  for (cdrecord_info* node = other.list_head; node;) node = FreeRecordNode(nullptr, node);
}

TEST_F(ImportSink, TextRecordsTakeTheFontDirectionAndBaseSize) {
  import_.base_point_size = 12;
  ASSERT_EQ(AppendImportedText("abc", 3, nullptr, &import_), 0);
  // The first four bytes never reach the record. The last four become bytes 4 to 7 of its header.
  const uint8_t font[8] = {0xEE, 0xEE, 0xEE, 0xEE, 4, 1, 2, 14};
  import_.right_to_left = 1;
  ASSERT_EQ(AppendImportedText("de", 2, font, &import_), 0);
  const cdrecord_info* first = import_.list_head;
  const cdrecord_info* second = first->next;
  EXPECT_EQ(first->record_type, kSigText);
  // Without a font, bytes 4 to 7 are 1, 0, 0 and the base size 12. The length 8 + 3 = 11 is odd,
  // so a zero pad follows it uncounted.
  EXPECT_EQ(std::vector<uint8_t>(first->data, first->data + 12),
            (std::vector<uint8_t>{0x85, 0xFF, 11, 0, 1, 0, 0, 12, 'a', 'b', 'c', 0}));
  EXPECT_EQ(second->record_type, kSigTextRtl);
  EXPECT_EQ(std::vector<uint8_t>(second->data, second->data + 10),
            (std::vector<uint8_t>{0xE4, 0xFF, 10, 0, 4, 1, 2, 14, 'd', 'e'}));
}

TEST_F(ImportSink, LongTextsAreSplitIntoRecordsThatFitTheirLength) {
  std::string text(70000, 'a');
  // A 16 bit length leaves 65535 - 8 = 65527 bytes of text. That limit falls inside this
  // character, so the first record ends before it, at 65526.
  text[65526] = 0x10;  // a three-byte character across the first limit
  text[65527] = 'b';
  text[65528] = 'c';
  ASSERT_EQ(AppendImportedText(text.data(), uint32_t(text.size()), nullptr, &import_), 0);
  const cdrecord_info* first = import_.list_head;
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->next->next, nullptr);
  EXPECT_EQ(first->record_length, 8u + 65526);
  EXPECT_EQ(first->next->record_length, 8u + 70000 - 65526);
  EXPECT_EQ(first->next->data[8], 0x10);
  EXPECT_EQ(first->next->data[2] | first->next->data[3] << 8, 8 + 70000 - 65526);
}

TEST_F(ImportSink, BeginAndEndMarkers) {
  ASSERT_EQ(AppendImportedBegin(0x1234, 5, &import_), 0);
  ASSERT_EQ(AppendImportedEnd(0x1234, 5, &import_), 0);
  const cdrecord_info* begin = import_.list_head;
  EXPECT_EQ(begin->record_type, kSigBegin);
  // The second argument comes first in the record, then 0x1234 with its low byte first. Byte 1 is
  // the record's length, 6.
  EXPECT_EQ(std::vector<uint8_t>(begin->data, begin->data + 6), (std::vector<uint8_t>{221, 6, 5, 0, 0x34, 0x12}));
  EXPECT_EQ(begin->next->record_type, kSigEnd);
  EXPECT_EQ(begin->next->data[0], 222);
}

}  // namespace
