/*
 * Pins the byte layout of the records that the test builders produce, and how CdStream strings
 * them together. Single records are compared with literal bytes or read back field by field
 * through U16At and U32At. The stream tests then check offsets, padding and record order, which
 * depend on those record sizes being right.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"

namespace testsupport {
namespace {

// Reads the low byte first, so 0x34, 0x12 gives 0x1234. The checked at() throws on a record that
// is too short instead of reading past it.
uint16_t U16At(const Bytes& b, size_t offset) {
  return static_cast<uint16_t>(b.at(offset) | b.at(offset + 1) << 8);
}

// The upper half is widened to unsigned before the shift; as a promoted int it could be shifted
// into the sign bit.
uint32_t U32At(const Bytes& b, size_t offset) {
  return static_cast<uint32_t>(U16At(b, offset)) | static_cast<uint32_t>(U16At(b, offset + 2)) << 16;
}

TEST(CdRecordHeader, EachFormLaysOutSignatureAndWholeLength) {
  struct Case {
    const char* label;
    uint16_t signature;
    HeaderForm form;
    Bytes body;
    Bytes expected;
  };
  // The length counts the header as well as the body: 2 + 2 = 4 in the byte form, 4 + 3 = 7 in the
  // word form and 6 + 2 = 8 in the long form.
  const Case cases[] = {
      {"byte", 131, HeaderForm::Byte, {0x07, 0x00}, {0x83, 0x04, 0x07, 0x00}},
      {"byte, empty body", 129, HeaderForm::Byte, {}, {0x81, 0x02}},
      {"word", 0xFF85, HeaderForm::Word, {1, 2, 3}, {0x85, 0xFF, 0x07, 0x00, 1, 2, 3}},
      {"long", 0x0001, HeaderForm::Long, {9, 9}, {0x01, 0x00, 0x08, 0x00, 0x00, 0x00, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Record(c.signature, c.body, c.form), c.expected);
  }
}

TEST(CdRecordHeader, DefaultFormFollowsTheSignatureAndLongLengthsKeepAllBits) {
  EXPECT_EQ(DefaultHeaderForm(164), HeaderForm::Byte);
  EXPECT_EQ(DefaultHeaderForm(0xFF82), HeaderForm::Word);
  // 70000 bytes and a 6-byte header make 70006, more than 16 bits can hold, so a length cut to a
  // word would show.
  Bytes body(70000, 0xAB);
  Bytes rec = Record(0x0002, body, HeaderForm::Long);
  ASSERT_EQ(rec.size(), 70006u);
  EXPECT_EQ(U16At(rec, 0), 0x0002);
  EXPECT_EQ(U32At(rec, 2), 70006u);
  // A lying length field is written as asked.
  EXPECT_EQ(RecordWithLength(0xFF85, HeaderForm::Word, 200, {1, 2}),
            (Bytes{0x85, 0xFF, 200, 0, 1, 2}));
}

TEST(CdRecords, FixedLayoutsHaveTheirSizesAndFields) {
  struct Case {
    const char* label;
    Bytes record;
    Bytes header;  // first bytes: the header
    size_t size;
  };
  ParagraphDefinition full;
  full.length = 90;
  const Case cases[] = {
      {"paragraph", ParagraphRecord(), {129, 2}, 2},
      {"paragraph reference", PabReferenceRecord(0x1234), {131, 4, 0x34, 0x12}, 4},
      {"paragraph definition", PabDefinitionRecord({}), {0x82, 0xFF, 70, 0}, 70},
      {"full paragraph definition", PabDefinitionRecord(full), {0x82, 0xFF, 90, 0}, 90},
      {"table begin", TableBeginRecord({}), {163, 14}, 14},
      {"nested table begin", TableBeginRecord({.nested = true}), {207, 14}, 14},
      {"table cell", TableCellRecord({.row = 2, .column = 3}), {164, 18, 2, 3}, 18},
      {"nested table cell", TableCellRecord({.row = 1, .column = 0, .nested = true}),
       {208, 18, 1, 0}, 18},
      {"table end", TableEndRecord(), {165, 6}, 6},
      {"nested table end", TableEndRecord(true), {209, 6}, 6},
      {"pre-table", PreTableBeginRecord(3, 4, 1), {0xFB, 0xFF, 44, 0, 1, 0, 0, 0, 3, 4}, 44},
      {"text", TextRecord("Hello", {.face = 4, .attributes = 1, .color = 2, .size = 12}),
       {0x85, 0xFF, 13, 0, 4, 1, 2, 12, 'H', 'e', 'l', 'l', 'o'}, 13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.record.size(), c.size);
    // The copy below runs to begin() + header size, so a shorter record has to stop the test here.
    ASSERT_GE(c.record.size(), c.header.size());
    EXPECT_EQ(Bytes(c.record.begin(), c.record.begin() + static_cast<long>(c.header.size())),
              c.header);
  }
}

TEST(CdRecords, ParagraphDefinitionFieldsSitAtTheirOffsets) {
  ParagraphDefinition def;
  def.id = 7;
  def.justification = 3;
  def.left_margin = 100;
  def.right_margin = 200;
  def.first_line_left_margin = 300;
  def.tab_count = 1;
  def.tabs[0] = 1440;
  def.flags = 0x1000;
  def.flags2 = 0x4000;
  // The lengths are growing variants of one record: the fields up to offset 68 keep their places
  // in all four, and each longer variant is checked for what it adds at its end.
  for (uint16_t length : {70, 82, 86, 90}) {
    SCOPED_TRACE(length);
    def.length = length;
    Bytes r = PabDefinitionRecord(def);
    ASSERT_EQ(r.size(), length);
    EXPECT_EQ(U16At(r, 2), length);
    EXPECT_EQ(U16At(r, 4), 7);
    EXPECT_EQ(U16At(r, 6), 3);
    EXPECT_EQ(U16At(r, 14), 100);
    EXPECT_EQ(U16At(r, 16), 200);
    EXPECT_EQ(U16At(r, 18), 300);
    EXPECT_EQ(U16At(r, 20), 1);
    EXPECT_EQ(U16At(r, 22), 1440);
    EXPECT_EQ(U16At(r, 62), 0x1000);
    EXPECT_EQ(U16At(r, 68), 0x4000);
    // From 82 bytes on, the values 1440 and 100 appear a second time, at offsets 70 and 80.
    if (length >= 82) {
      EXPECT_EQ(U16At(r, 70), 1440);
      EXPECT_EQ(U16At(r, 80), 100);
    }
    if (length >= 86) {
      EXPECT_EQ(U32At(r, 82), 1u);
    }
    if (length >= 90) {
      EXPECT_EQ(U32At(r, 86), 4u);
    }
  }
}

TEST(CdStream, OddRecordsGetOnePadByteAndTheValueBeginsWithTheTypeWord) {
  CdStream stream{TextRecord("abc"), ParagraphRecord(), TextRecord("")};
  // 11-byte text + pad, 2-byte paragraph, 8-byte empty text.
  ASSERT_EQ(stream.RecordCount(), 3u);
  // Offsets include the pad byte: 11 + 1 = 12 for the text, then 12 + 2 = 14 for the paragraph.
  // The empty text's 8 bytes bring the total to 22.
  EXPECT_EQ(stream.OffsetOf(1), 12u);
  EXPECT_EQ(stream.OffsetOf(2), 14u);
  const Bytes& bytes = stream.Records();
  ASSERT_EQ(bytes.size(), 22u);
  EXPECT_EQ(bytes[11], 0);
  EXPECT_EQ(bytes[12], 129);
  Bytes value = stream.ItemValue();
  // The two bytes of the type word come on top of the 22 record bytes; the records follow
  // unchanged.
  ASSERT_EQ(value.size(), 24u);
  EXPECT_EQ(value[0], 1);
  EXPECT_EQ(value[1], 0);
  EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), value.begin() + 2));
}

TEST(CdStream, AppendingAStreamKeepsRecordOffsets) {
  CdStream a{TextRecord("x")};
  CdStream b{ParagraphRecord(), PabReferenceRecord(1)};
  a.Add(b);
  ASSERT_EQ(a.RecordCount(), 3u);
  // The text "x" takes 8 + 1 bytes and a pad, so the offsets 0 and 2 in b become 10 and 12 in a.
  EXPECT_EQ(a.OffsetOf(1), 10u);
  EXPECT_EQ(a.OffsetOf(2), 12u);
  EXPECT_EQ(a.Records().size(), 16u);
}

TEST(CdStream, TextParagraphsStartWithADefinitionAndSeparateParagraphs) {
  CdStream s = CdStream::TextParagraphs({"One", "Two"});
  // definition, reference, text, paragraph, reference, text
  ASSERT_EQ(s.RecordCount(), 6u);
  const Bytes& b = s.Records();
  // Word-form signatures are compared as 16 bits. For byte-form records only the first byte is,
  // because the second holds the length.
  EXPECT_EQ(U16At(b, s.OffsetOf(0)), 0xFF82);
  EXPECT_EQ(b[s.OffsetOf(1)], 131);
  EXPECT_EQ(U16At(b, s.OffsetOf(2)), 0xFF85);
  EXPECT_EQ(b[s.OffsetOf(3)], 129);
  EXPECT_EQ(b[s.OffsetOf(4)], 131);
  // The characters start behind the 8 bytes that precede the text in a text record.
  EXPECT_EQ(std::memcmp(&b[s.OffsetOf(5) + 8], "Two", 3), 0);
}

}  // namespace
}  // namespace testsupport
