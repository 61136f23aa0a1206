// Pictures written as graphic groups from memory, files and attachments, and
// text files written line by line: the records, their fields, and the
// failures that end an insertion.
#include <string>

#include "copy/copy.h"
#include "platform/charset.h"
#include "tests/copy/picture_fixture.h"
#include "richtext/model/action_context.h"

namespace picturetest {
namespace {

// The tests insert generated pictures and text files, then read the written records back as raw
// bytes, at offsets counted from the start of the record header. Direct insertions run on a
// Context(), and Output() and Types() show what was written since, so they are read before the
// next insertion. A picture comes out as a graphic record, an image header, for a PNG a second
// header, and data segments; attribute records follow, and a begin and an end record may enclose
// the group.
constexpr uint16_t kAltRecord = 0xFFCA;
constexpr uint16_t kBorderRecord = 0xFFFC;
constexpr uint16_t kAttributes = 0xFF7A;
// Float and alignment records have a short header: one signature byte, one length byte, then the
// value as a word. Float right is 224, 4, 2, 0.
constexpr uint16_t kFloat = 224;
constexpr uint16_t kAlign = 223;

// The data sizes of the segment records written.
std::vector<uint32_t> SegmentSizes(const std::vector<Out>& out) {
  // A segment record is a 6-byte header, a word with the data size, a word with the size including
  // padding, and the data from byte 10. The word at byte 6 leaves the pad byte out.
  std::vector<uint32_t> sizes;
  for (const Out& o : out)
    if (o.type == kSigImageSegment) sizes.push_back(Word(o.bytes, 6));
  return sizes;
}

// Returns the first match or null. The pointer goes into the caller's vector, so keep the result
// of Output() in a variable while the record is in use.
const Out* Find(const std::vector<Out>& out, uint16_t type) {
  for (const Out& o : out)
    if (o.type == type) return &o;
  return nullptr;
}

// The image bytes of the segments, in order.
Bytes Joined(const std::vector<Out>& out) {
  Bytes data;
  for (const Out& o : out)
    if (o.type == kSigImageSegment) data.insert(data.end(), o.bytes.begin() + 10, o.bytes.begin() + 10 + Word(o.bytes, 6));
  return data;
}

class GraphicInsert : public PictureTest {
 protected:
  // Needs just the record writer, not the whole context. A nonzero group_open keeps the begin and
  // end records out even when an attribute would ask for them.
  [[nodiscard]] plat::STATUS FromMemory(const Bytes& bytes, int32_t type, const char* alignment = nullptr,
                          const char* hspace = nullptr, int32_t group_open = 0) {
    rtaction_info* c = Context();
    return AppendGraphicFromMemory(bytes.data(), uint32_t(bytes.size()), type, &c->writer, 0, 0, nullptr, alignment,
                                   hspace, nullptr, nullptr, group_open);
  }
  // Writes the bytes to the data directory first, over the file of an earlier call with the same
  // name. The default name has no extension, so the type argument has to tell the format.
  [[nodiscard]] plat::STATUS FromFile(const Bytes& bytes, int32_t type, const char* alt = nullptr, const char* border = nullptr,
                        const char* name = "picture") {
    const std::string path = data_dir().File(name);
    WriteFile(path, bytes);
    return AppendGraphicFromFile(path.c_str(), type, Context(), 0, 0, alt, nullptr, nullptr, nullptr, border, nullptr);
  }
};

TEST_F(GraphicInsert, GifFromMemoryKeepsItsSizeAndIsCutIntoSegments) {
  const Bytes gif = Gif(300, 200, 25000);
  ASSERT_EQ(FromMemory(gif, 1), 0);
  const std::vector<Out> out = Output();
  EXPECT_EQ(Types(), (std::vector<uint16_t>{kSigGraphic, kSigImageHeader, 124, 124, 124}));
  const Bytes& graphic = out[0].bytes;
  EXPECT_EQ(graphic.size(), 28u);
  // No size was requested, so the width at byte 6, the height at byte 8 and the word at byte 22
  // stay 0. The picture's own 300 by 200 goes into the image header.
  EXPECT_EQ(Word(graphic, 6), 0);
  EXPECT_EQ(Word(graphic, 8), 0);
  EXPECT_EQ(Word(graphic, 22), 0);
  EXPECT_EQ(graphic[24], 2);
  const Bytes& header = out[1].bytes;
  EXPECT_EQ(Word(header, 6), 1);
  EXPECT_EQ(Word(header, 8), 300);
  EXPECT_EQ(Word(header, 10), 200);
  EXPECT_EQ(Dword(header, 12), 25000u);
  EXPECT_EQ(Dword(header, 16), 3u);
  // A segment takes at most 10,240 bytes: 25,000 = 10,240 + 10,240 + 4,520, hence the count of 3
  // in the header.
  EXPECT_EQ(SegmentSizes(out), (std::vector<uint32_t>{10240, 10240, 4520}));
  EXPECT_EQ(Joined(out), gif);
}

TEST_F(GraphicInsert, JpegSegmentsAtTheBoundary) {
  struct Row {
    size_t size;
    std::vector<uint32_t> segments;
  };
  // Exactly 10,240 bytes must not leave an empty second segment behind, and one byte more must
  // start a new one.
  for (const Row& row : {Row{10240, {10240}}, Row{10241, {10240, 1}}}) {
    SCOPED_TRACE(row.size);
    const Bytes jpeg = Jpeg(64, 48, row.size);
    ASSERT_EQ(FromMemory(jpeg, 2), 0);
    const std::vector<Out> out = Output();
    EXPECT_EQ(SegmentSizes(out), row.segments);
    EXPECT_EQ(Dword(out[1].bytes, 16), row.segments.size());
    EXPECT_EQ(Word(out[1].bytes, 8), 64);
    EXPECT_EQ(Word(out[1].bytes, 10), 48);
    const Out& last = out.back();
    const uint32_t data = row.segments.back();
    // Padding counts in the segment size and the record length, but not in the data size. One byte
    // of data gives a segment size of 2 and a length of 12; 10,240 bytes need no padding and give
    // 10,250.
    EXPECT_EQ(Word(last.bytes, 8), data + (data & 1)) << "segment size is even";
    EXPECT_EQ(Dword(last.bytes, 2), 10 + data + (data & 1));
    EXPECT_EQ(last.length, 10 + data + (data & 1));
    EXPECT_EQ(Joined(out), jpeg);
  }
}

TEST_F(GraphicInsert, PngFileCarriesItsSizesInThePngHeader) {
  const Bytes png = Png(640, 480, 12000);
  ASSERT_EQ(FromFile(png, 3), 0);
  const std::vector<Out> out = Output();
  EXPECT_EQ(Types(), (std::vector<uint16_t>{kSigGraphic, kSigImageHeader, 82, 124, 124}));
  EXPECT_EQ(Word(out[1].bytes, 6), 3);
  EXPECT_EQ(Word(out[1].bytes, 8), 640);
  EXPECT_EQ(Word(out[1].bytes, 10), 480);
  EXPECT_EQ(Dword(out[1].bytes, 12), 0u);
  EXPECT_EQ(Dword(out[1].bytes, 16), 0u);
  // This record has the short header, with its length of 20 in byte 1, so the fields start at byte
  // 2 instead of 6. The count of 2 follows from 12,000 = 10,240 + 1,760.
  const Bytes& extension = out[2].bytes;
  EXPECT_EQ(extension.size(), 20u);
  EXPECT_EQ(extension[1], 20);
  EXPECT_EQ(Word(extension, 2), 4);
  EXPECT_EQ(Dword(extension, 4), 12000u);
  EXPECT_EQ(Dword(extension, 8), 2u);
  EXPECT_EQ(Joined(out), png);
}

TEST_F(GraphicInsert, AlignmentsGiveFloatOrVerticalAlignment) {
  struct Row {
    const char* alignment;
    uint8_t graphic_flags;
    uint16_t record;  // 0: none
    uint16_t value;
  };
  // Words are matched whole but in either case: "right " with a trailing space is as unknown as
  // "center". Left and right give a float record and set byte 25 of the graphic to 2; the vertical
  // words give an alignment record and leave that byte 0.
  const Row rows[] = {{"Right", 2, kFloat, 2},   {"LEFT", 2, kFloat, 1},     {"texttop", 0, kAlign, 2},
                      {"absmiddle", 0, kAlign, 1}, {"bottom", 0, kAlign, 5}, {"center", 0, 0, 0},
                      {"right ", 0, 0, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.alignment);
    ASSERT_EQ(FromMemory(Gif(3, 3, 40), 1, row.alignment), 0);
    const std::vector<Out> out = Output();
    EXPECT_EQ(out.front().type, kSigBegin) << "an alignment opens the group";
    EXPECT_EQ(out.back().type, kSigEnd);
    EXPECT_EQ(out[1].bytes[25], row.graphic_flags);
    const Out* float_record = Find(out, kFloat);
    const Out* align_record = Find(out, kAlign);
    // An unknown word still opens the group; only the attribute record is missing.
    if (!row.record) {
      EXPECT_FALSE(float_record || align_record);
      continue;
    }
    const Out* found = row.record == kFloat ? float_record : align_record;
    ASSERT_TRUE(found);
    EXPECT_EQ(found->bytes, (Bytes{uint8_t(row.record), 4, uint8_t(row.value), 0}));
  }
}

TEST_F(GraphicInsert, GroupFlagLeavesTheGroupToTheCaller) {
  ASSERT_EQ(FromMemory(Gif(3, 3, 40), 1, "left", nullptr, 1), 0);
  // The float record is still written, behind the last segment. Closing the group is left to
  // whoever passed the flag.
  EXPECT_EQ(Types(), (std::vector<uint16_t>{kSigGraphic, kSigImageHeader, 124, kFloat}));
}

TEST_F(GraphicInsert, HspaceAloneIsPaddedToAnEvenRecord) {
  ASSERT_EQ(FromMemory(Gif(3, 3, 40), 1, nullptr, "5"), 0);
  const std::vector<Out> out = Output();
  const Out* attributes = Find(out, kAttributes);
  ASSERT_TRUE(attributes);
  // The 26 bytes before the text and its 11 characters, closing space included, make 37. A zero
  // byte brings the stored record to 38, but neither the length field nor the text length at byte
  // 12 counts it.
  EXPECT_EQ(Word(attributes->bytes, 2), 37) << "the length field keeps the odd length";
  EXPECT_EQ(attributes->length, 38u);
  EXPECT_EQ(Word(attributes->bytes, 12), 11);
  EXPECT_EQ(std::string(attributes->bytes.begin() + 26, attributes->bytes.begin() + 37), "hspace='5' ");
  EXPECT_EQ(attributes->bytes[37], 0);
}

TEST_F(GraphicInsert, FileGroupHoldsAltTextAndBorderOnlyWhenOpened) {
  // Unlike an alignment, a border width opens no group, and without a group its record is dropped.
  // The alternative text of the second insertion opens one, and then both records are written, the
  // text first.
  ASSERT_EQ(FromFile(Gif(3, 3, 40), 1, nullptr, "4"), 0);
  EXPECT_EQ(Types(), (std::vector<uint16_t>{kSigGraphic, kSigImageHeader, 124})) << "a border width alone";
  ASSERT_EQ(FromFile(Gif(3, 3, 40), 1, "a picture", "4"), 0);
  const std::vector<Out> out = Output();
  EXPECT_EQ(Types(), (std::vector<uint16_t>{kSigBegin, kSigGraphic, kSigImageHeader, 124, kAltRecord, kBorderRecord, kSigEnd}));
  const Bytes& border = out[5].bytes;
  EXPECT_EQ(border.size(), 58u);
  EXPECT_EQ(Word(border, 8), 1);
  for (size_t side : {10, 12, 14, 16}) EXPECT_EQ(Word(border, side), 4);
  EXPECT_EQ(Word(border, 42), 1);
  EXPECT_EQ(std::string(out[4].bytes.begin() + 12, out[4].bytes.end()), "a picture");
}

// A border width past 16 bits is the largest, a negative one 0: kept to its
// low bits it would be another width.
TEST_F(GraphicInsert, BorderWidthIsHeldWithinItsField) {
  struct Case {
    const char* text;
    uint16_t width;
  };
  // Cut to 16 bits, 70000 would come out as 4464 and -1 as 65535. The eleven-digit width does not
  // fit 32 bits either, so it must be limited before it is narrowed at all. In "12px" the leading
  // digits count.
  for (const Case& k : {Case{"70000", 0xFFFF}, Case{"99999999999", 0xFFFF}, Case{"-1", 0}, Case{"12px", 12}}) {
    SCOPED_TRACE(k.text);
    // The alternative text is needed here: without it there would be no group and so no border
    // record.
    ASSERT_EQ(FromFile(Gif(3, 3, 40), 1, "a picture", k.text), 0);
    const std::vector<Out> out = Output();
    const Out* border = Find(out, kBorderRecord);
    ASSERT_NE(border, nullptr);
    for (size_t side : {10, 12, 14, 16}) EXPECT_EQ(Word(border->bytes, side), k.width);
  }
}

// A PNG's sides are 32-bit numbers: one past 65,535 is held at the largest
// the image header holds, not kept to its low 16 bits.
TEST_F(GraphicInsert, LargePngSidesAreHeldWithinTheImageHeader) {
  // A PNG holds its width at bytes 16 to 19 and its height at 20 to 23, most significant byte
  // first. Both start as 0, so setting the low half of the height at byte 22 is enough. The low 16
  // bits of 70,000 would read 4,464.
  Bytes png = Png(0, 0, 12000);
  const uint8_t wide[4] = {0x00, 0x01, 0x11, 0x70};  // 70,000
  std::copy(std::begin(wide), std::end(wide), png.begin() + 16);
  PutBE16(png, 22, 480);
  ASSERT_EQ(FromFile(png, 3), 0);
  const std::vector<Out> out = Output();
  const Out* header = Find(out, kSigImageHeader);
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(Word(header->bytes, 8), 0xFFFF);
  EXPECT_EQ(Word(header->bytes, 10), 480);
}

TEST_F(GraphicInsert, AttachmentSizeRequestGoesToTheGraphicRecordOnly) {
  UseRecords(enginetest::CdStream::TextParagraphs({"own"}));
  const Bytes gif = Gif(300, 200, 12000);
  ASSERT_EQ(AttachBufferAsFile(db_.handle(), note_, "pic.gif", gif.data(), uint32_t(gif.size())), 0);
  rtaction_info* c = Context();
  // The name differs from the attached one in case and must still be found.
  ASSERT_EQ(AppendGraphicFromAttachment(db_.handle(), note_, "PIC.GIF", 1, c, 50, 0, nullptr, nullptr, nullptr,
                                        nullptr, nullptr),
            0);
  const std::vector<Out> out = Output();
  ASSERT_EQ(Types(), (std::vector<uint16_t>{kSigGraphic, kSigImageHeader, 124, 124}));
  // The requested width of 50 is stored at byte 6, and the word at byte 22 and byte 25 turn to 1.
  // The image header and the data still describe the 300 by 200 original; nothing is scaled.
  EXPECT_EQ(Word(out[0].bytes, 6), 50);
  EXPECT_EQ(Word(out[0].bytes, 8), 0);
  EXPECT_EQ(Word(out[0].bytes, 22), 1);
  EXPECT_EQ(out[0].bytes[25], 1);
  EXPECT_EQ(Word(out[1].bytes, 8), 300);
  EXPECT_EQ(Word(out[1].bytes, 10), 200);
  EXPECT_EQ(Joined(out), gif);
  EXPECT_EQ(AppendGraphicFromAttachment(db_.handle(), note_, "none.gif", 1, Context(), 0, 0, nullptr, nullptr,
                                        nullptr, nullptr, nullptr),
            1028);
  EXPECT_TRUE(Output().empty());
}

// A PNG attachment carries its data size and segment count in the PNG
// header, as a PNG from memory or a file does: the image header holds 0
// for both, and readers of the picture's bytes take them from there.
TEST_F(GraphicInsert, PngAttachmentCarriesItsSizesInThePngHeader) {
  UseRecords(enginetest::CdStream::TextParagraphs({"own"}));
  const Bytes png = Png(30, 20, 12000);
  ASSERT_EQ(AttachBufferAsFile(db_.handle(), note_, "pic.png", png.data(), uint32_t(png.size())), 0);
  ASSERT_EQ(AppendGraphicFromAttachment(db_.handle(), note_, "pic.png", 3, Context(), 0, 0, nullptr, nullptr, nullptr,
                                        nullptr, nullptr),
            0);
  const std::vector<Out> out = Output();
  ASSERT_EQ(Types(), (std::vector<uint16_t>{kSigGraphic, kSigImageHeader, kSigImageExtension, 124, 124}));
  EXPECT_EQ(Dword(out[1].bytes, 12), 0u);
  EXPECT_EQ(Word(out[2].bytes, 2), 4);
  EXPECT_EQ(Dword(out[2].bytes, 4), png.size());
  EXPECT_EQ(Dword(out[2].bytes, 8), 2u);
  EXPECT_EQ(Joined(out), png);
}

TEST_F(GraphicInsert, TextFileLinesBecomeParagraphs) {
  struct Row {
    const char* text;
    int32_t line_length;
    std::vector<uint16_t> types;
    std::vector<std::string> texts;
  };
  // A line end gives all three records, text, paragraph and reference; a last line without one
  // gives the text record alone.
  const uint16_t t = kSigText, p = kSigParagraph, r = kSigPabReference;
  // A long line goes on in the next paragraph, cut between two characters.
  const std::string e = plat::Utf8ToLmbcs("\xE4\xB8\xAD");
  ASSERT_EQ(e.size(), 3u);
  // One byte and two characters of 3 bytes each. A line length of 4 leaves room for 3 bytes, so
  // the first character does not fit behind the "a" and each of the three gets its own line.
  const std::string accented = "a" + e + e;
  // CR, LF and the pair CR LF each count as one line end, so two CRs in a row give an empty text
  // record between them. The line length is one more than the bytes a line holds: at 4, "abcdefg"
  // is cut after every third byte.
  const Row rows[] = {{"x\ny\n", 132, {t, p, r, t, p, r}, {"x", "y"}},
                      {"x\r\ny", 132, {t, p, r, t}, {"x", "y"}},
                      {"one\rtwo\r\rthree\n", 132, {t, p, r, t, p, r, t, p, r, t, p, r}, {"one", "two", "", "three"}},
                      {"abcdefg", 4, {t, p, r, t, p, r, t}, {"abc", "def", "g"}},
                      {accented.c_str(), 4, {t, p, r, t, p, r, t}, {"a", e, e}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const std::string path = data_dir().File("lines.txt");
    WriteFile(path, Bytes(row.text, row.text + std::strlen(row.text)));
    ASSERT_EQ(AppendTextFileLines(path.c_str(), row.line_length, Context()), 0);
    EXPECT_EQ(Types(), row.types);
    std::vector<std::string> texts;
    for (const Out& o : Output())
      if (o.type == kSigText) texts.emplace_back(o.bytes.begin() + 8, o.bytes.end());
    EXPECT_EQ(texts, row.texts);
    EXPECT_EQ(Output()[0].bytes[4], item_->Backend->TextTemplate[4]) << "the item's text font";
  }
}

TEST_F(GraphicInsert, FailuresEndTheInsertionWithTheirStatus) {
  const std::string missing = data_dir().File("missing.gif");
  const std::string long_text(5000, 'a');
  // An attachment too short to hold a picture, inserted with alternative
  // text (so the group would be opened first).
  const auto short_attachment = [&](uint32_t size) {
    rtaction_info* c = Context();
    const Bytes bytes(size, 'G');
    const std::string name = "short" + std::to_string(size) + ".gif";
    EXPECT_EQ(AttachBufferAsFile(db_.handle(), note_, name.c_str(), bytes.data(), size), 0);
    return AppendGraphicFromAttachment(db_.handle(), note_, name.c_str(), 1, c, 0, 0, "alt", nullptr, nullptr,
                                       nullptr, nullptr);
  };
  struct Row {
    const char* what;
    std::function<plat::STATUS()> call;
    plat::STATUS status;
    bool writes;  // records before the failure stay in the output
  };
  // The last column shows how far a call gets. A bad image from memory or a file fails after the
  // graphic record was written; a short attachment, a missing file or text past the scratch is
  // refused before the first record. An empty file is no failure: it gives status 0 and no
  // records.
  const std::vector<Row> rows = {
      {"image under 10 bytes", [&] { return FromMemory(Bytes(9, 'G'), 1); }, 263, true},
      {"attachment under 10 bytes", [&] { return short_attachment(9); }, 263, false},
      {"empty attachment", [&] { return short_attachment(0); }, 263, false},
      {"JPEG without a frame in memory", [&] { return FromMemory(Bytes(500, 0x11), 2); }, 257, true},
      {"JPEG without a frame on disk", [&] { return FromFile(Bytes(500, 0x11), 2); }, 257, true},
      {"PNG signature wrong", [&] { return FromFile(Gif(3, 3, 100), 3); }, 257, true},
      {"PNG without a header chunk first", [&] { return FromFile(Png(3, 3, 100, "gAMA"), 3); }, 257, true},
      {"unknown type", [&] { return FromFile(Gif(3, 3, 100), 7); }, 257, true},
      {"missing file",
       [&] {
         return AppendGraphicFromFile(missing.c_str(), 1, Context(), 0, 0, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr);
       },
       259, false},
      {"empty file", [&] { return FromFile(Bytes{}, 1); }, 0, false},
      {"alternative text past the scratch", [&] { return FromFile(Gif(3, 3, 100), 1, long_text.c_str()); }, 257, false},
      {"hspace past the scratch", [&] { return FromMemory(Gif(3, 3, 100), 1, nullptr, long_text.c_str()); }, 257,
       false},
      {"missing text file", [&] { return AppendTextFileLines(missing.c_str(), 132, Context()); }, 259, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.call(), row.status);
    EXPECT_EQ(!Output().empty(), row.writes);
  }
  // This looks at the newest chunk after the loop, so the missing text file has to remain the last
  // row.
  EXPECT_EQ(chunks_.back()->Error, 20029) << "an unreadable text file marks the chunk";
}

TEST_F(GraphicInsert, ImportActionInsertsNativePictures) {
  UseRecords(enginetest::CdStream::TextParagraphs({"own"}));
  const std::string path = data_dir().File("photo.JPG");
  const Bytes jpeg = Jpeg(320, 240, 15000);
  WriteFile(path, jpeg);
  std::string text1 = path, text2;
  // The whole action runs here, and no type is passed: the 2 found in the image header has to come
  // from the file itself, whose extension is in upper case.
  ASSERT_EQ(Run(Chunk("Everything"), kActionAppendImportFile, 0, text1.data(), text2.data()), 0);
  Bytes data;
  bool header = false;
  for (const Bytes& r : StoredRecords()) {
    // The low signature byte alone is not enough: a second byte of 0 marks the header with a
    // 4-byte length, which puts the fields at byte 6. In a short header that byte is the length.
    if (r[0] == kSigImageHeader && r[1] == 0) {
      header = true;
      EXPECT_EQ(Word(r, 6), 2);
      EXPECT_EQ(Word(r, 8), 320);
    }
    if (r[0] == kSigImageSegment && r[1] == 0) data.insert(data.end(), r.begin() + 10, r.begin() + 10 + Word(r, 6));
  }
  EXPECT_TRUE(header);
  EXPECT_EQ(data, jpeg);
}

}  // namespace
}  // namespace picturetest
