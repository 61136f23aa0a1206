// Image sizes read from GIF headers and graphic records, the picture's bytes
// copied whole, and the segment cursor reading them in blocks; bad picture
// data gives defaults, never a read past the bytes.
#include <random>

#include "copy/copy.h"
#include "copy/image_size.h"
#include "tests/copy/picture_fixture.h"
#include "tests/support/record_nodes.h"
#include "richtext/model/action_context.h"

namespace picturetest {
namespace {

using testsupport::RecordNodeList;

// The words at 6 and 8 give a display size that GetGraphicSize takes only when the word at 22 is
// 1. The length field at 2 repeats the 28 bytes allocated, so the two must change together.
Bytes GraphicRecord(uint16_t width, uint16_t height, bool resized) {
  Bytes r(28, 0);
  WriteWord(r.data(), kSigGraphic);
  WriteDword(r.data() + 2, 28);
  WriteWord(r.data() + 6, width);
  WriteWord(r.data() + 8, height);
  WriteWord(r.data() + 22, resized ? 1 : 0);
  r[24] = 2;
  return r;
}

// The size at offset 12 is whatever the caller states and is not compared with any segment, so a
// test can declare 0 bytes and still add data. The dword at 16 stays zero here.
Bytes ImageHeader(uint16_t type, uint16_t width, uint16_t height, uint32_t size) {
  Bytes r(28, 0);
  WriteWord(r.data(), kSigImageHeader);
  WriteDword(r.data() + 2, 28);
  WriteWord(r.data() + 6, type);
  WriteWord(r.data() + 8, width);
  WriteWord(r.data() + 10, height);
  WriteDword(r.data() + 12, size);
  return r;
}

Bytes Segment(const Bytes& data) {
  // Odd data gets one zero byte of padding: 1 byte of data gives a record of 12 bytes, with 1 in
  // the word at 6 and 2 in the word at 8. Readers must take the length from the word at 6, or the
  // padding ends up in the picture. Both words are 16 bits wide, so the data must stay below
  // 65,535 bytes.
  const uint32_t even = uint32_t(data.size() + (data.size() & 1));
  Bytes r(10 + even, 0);
  WriteWord(r.data(), kSigImageSegment);
  WriteDword(r.data() + 2, 10 + even);
  WriteWord(r.data() + 6, uint16_t(data.size()));
  WriteWord(r.data() + 8, uint16_t(even));
  std::copy(data.begin(), data.end(), r.begin() + 10);
  return r;
}

Bytes Paragraph() { return Bytes{uint8_t(kSigParagraph), 2}; }

// A picture's records: graphic, image header, the data in segments of 10,240.
std::vector<Bytes> Picture(const Bytes& data, uint16_t type = 1) {
  // Both records carry a display size of zero. The order fixes the indexes the cursor tests use: 0
  // is the graphic, 1 the image header and 2 the first segment.
  std::vector<Bytes> records{GraphicRecord(0, 0, false), ImageHeader(type, 0, 0, uint32_t(data.size()))};
  // 25,000 bytes become segments of 10,240, 10,240 and 4,520; empty data gives no segment at all.
  for (size_t at = 0; at < data.size(); at += 10240)
    records.push_back(Segment(Bytes(data.begin() + long(at), data.begin() + long(std::min(data.size(), at + 10240)))));
  return records;
}

Bytes Counting(size_t size) {
  Bytes b(size);
  // The term i * 7 alone would repeat every 256 bytes, and i / 251 shifts each repeat. Byte 0 is 0
  // but byte 10,240 is 40, so a reader that starts the first segment again instead of the second
  // is noticed.
  for (size_t i = 0; i < size; ++i) b[i] = uint8_t(i * 7 + i / 251);
  return b;
}

TEST(GifSize, ReadsTheScreenSizeOrKeepsTheDefaults) {
  struct Row {
    Bytes bytes;
    uint16_t width_in, height_in, width, height;
  };
  // The size words are stored low byte first: 0x2C, 0x01 is 300 and 0xC8, 0x00 is 200.
  Bytes gif{'G', 'I', 'F', '8', '9', 'a', 0x2C, 0x01, 0xC8, 0x00};
  // With ten unreadable bytes only a size passed in as zero becomes 100, so 40 x 0 ends as 40 x
  // 100. All rows, the three-byte one included, answer status 0, so the status does not tell
  // whether a size was read.
  const Row rows[] = {{gif, 0, 0, 300, 200}, {Bytes(10, 'x'), 0, 0, 100, 100}, {Bytes(10, 'x'), 40, 0, 40, 100},
                      {Bytes{'G', 'I', 'F'}, 7, 9, 7, 9}};
  for (const Row& row : rows) {
    uint16_t w = row.width_in, h = row.height_in;
    EXPECT_EQ(GetGIFSize(row.bytes.data(), uint32_t(row.bytes.size()), &w, &h), 0);
    EXPECT_EQ(w, row.width);
    EXPECT_EQ(h, row.height);
  }
  uint16_t w = 0;
  EXPECT_EQ(GetGIFSize(gif.data(), 10, &w, nullptr), 1028);
}

TEST(GraphicSize, ResizedGraphicThenHeaderThenTheDataItself) {
  struct Row {
    const char* what;
    std::vector<Bytes> records;
    uint16_t width, height;
  };
  const Bytes jpeg = Jpeg(640, 480, 3000, 0xC2);
  const Row rows[] = {
      {"resized", {GraphicRecord(120, 80, true), ImageHeader(1, 300, 200, 0)}, 120, 80},
      {"not resized", {GraphicRecord(120, 80, false), ImageHeader(1, 300, 200, 0)}, 300, 200},
      {"progressive JPEG in the data", {GraphicRecord(0, 0, false), ImageHeader(0, 0, 0, 3000), Segment(jpeg)}, 640, 480},
      {"GIF in the data", {GraphicRecord(0, 0, false), ImageHeader(0, 0, 0, 30), Segment(Gif(33, 44, 30))}, 33, 44},
      {"a bitmap header", {GraphicRecord(0, 0, false), [] {
                             // The bitmap case has no image header: the size comes from the words
                             // at 22 and 24 of this record. Only the low byte of the signature is
                             // set, and the length of 38 stands in the dword at 2.
                             Bytes b(38, 0);
                             b[0] = uint8_t(kSigBitmapHeader);
                             WriteDword(b.data() + 2, 38);
                             WriteWord(b.data() + 22, 17);
                             WriteWord(b.data() + 24, 19);
                             return b;
                           }()},
       17, 19},
      {"nothing readable", {GraphicRecord(0, 0, false), ImageHeader(0, 0, 0, 30), Segment(Bytes(30, 0xFF))}, 100, 100},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    RecordNodeList list(row.records);
    // Both start at zero, so the 100 x 100 of the last row can only come from the call itself.
    uint16_t w = 0, h = 0;
    EXPECT_EQ(GetGraphicSize(list.first(), &w, &h), 0);
    EXPECT_EQ(w, row.width);
    EXPECT_EQ(h, row.height);
  }
}

TEST(CopyImageSegments, ExactLengthOnlyAndNeverAPartialPicture) {
  const Bytes data = Counting(25000);
  std::vector<Bytes> records = Picture(data);
  records.push_back(Paragraph());
  RecordNodeList list(records);
  Bytes buffer(30000, 0xEE);
  EXPECT_EQ(CopyImageSegments(list.first(), buffer.data(), 25000), 25000u);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin()));
  // The buffer was filled with 0xEE, so the call itself cleared the byte after the picture. A
  // caller has to provide one byte more than the length it asks for.
  EXPECT_EQ(buffer[25000], 0);
  // One byte too many, one too few, and exactly the first segment. The last shows that stopping
  // neatly at a segment's end is still refused.
  for (uint32_t wrong : {25001u, 24999u, 10240u}) {
    Bytes zeroed(30000, 0);
    EXPECT_EQ(CopyImageSegments(list.first(), zeroed.data(), wrong), 0u) << wrong;
    EXPECT_EQ(zeroed, Bytes(30000, 0)) << wrong;
  }
  RecordNodeList text({Paragraph(), ImageHeader(1, 1, 1, 10), Segment(Bytes(10, 1))});
  EXPECT_EQ(CopyImageSegments(text.first(), buffer.data(), 10), 0u) << "a paragraph before the picture";
  EXPECT_EQ(CopyImageSegments(nullptr, buffer.data(), 10), 0u);
}

TEST(SegmentCursor, PeeksInBlocksOf64AcrossSegments) {
  // 10,241 is 160 blocks of 64 plus 1. The 160 blocks use up the first segment exactly, and the
  // last byte sits alone in a second segment.
  const Bytes data = Counting(10241);
  std::vector<Bytes> records = Picture(data);
  records.push_back(Paragraph());
  RecordNodeList list(records);
  cdrecord_info* node = list[2];
  uint32_t position = 0;
  uint8_t block[64];
  Bytes read;
  for (int i = 0; i < 160; ++i) {
    ASSERT_EQ(PeekImageSegmentBytes(&node, &position, block), 64) << i;
    read.insert(read.end(), block, block + 64);
  }
  ASSERT_EQ(PeekImageSegmentBytes(&node, &position, block), 1);
  read.push_back(block[0]);
  // The rest of a short block is zeroed, so a caller may look at all 64 bytes whatever count came
  // back.
  EXPECT_EQ(Bytes(block + 1, block + 64), Bytes(63, 0));
  EXPECT_EQ(read, data);
  EXPECT_EQ(node, list[4]) << "the cursor stops at the record after the data";
  EXPECT_EQ(position, 0u);
  EXPECT_EQ(PeekImageSegmentBytes(&node, &position, block), 0);
}

TEST(SegmentCursor, ReadsOneByteAtATimeAcrossSegments) {
  const Bytes data = Counting(10241);
  std::vector<Bytes> records = Picture(data);
  records.push_back(Paragraph());
  RecordNodeList list(records);
  cdrecord_info* node = list[2];
  uint32_t position = 0;
  Bytes read;
  // Any value but zero would do: it lets the check below prove that the last call wrote the byte.
  uint8_t byte = 0xAA;
  while (ReadImageSegmentByte(&node, &position, &byte) == 1) read.push_back(byte);
  EXPECT_EQ(read, data);
  EXPECT_EQ(byte, 0) << "the end of the data reads as a zero byte";
  EXPECT_EQ(node, list[4]);
  EXPECT_EQ(ReadImageSegmentByte(&node, &position, &byte), 0);
}

TEST(SegmentCursor, ReadsWholeBlocksInPlaceAndStraddlingBlocksByCopy) {
  const Bytes data = Counting(20480 + 100);
  RecordNodeList list(Picture(data));
  cdrecord_info* node = list[2];
  uint32_t position = 0;
  uint8_t buffer[57];
  const uint8_t* bytes = nullptr;
  // The answer is the largest multiple of 57 in the segment, 179 * 57 = 10,203, handed out as a
  // pointer into the record. That pointer depends on the record's memory, not on the buffer.
  ASSERT_EQ(ReadImageSegmentBytes(57, &node, &position, &bytes, buffer), 10203u);
  EXPECT_EQ(bytes, list[2]->data + 10);
  // Once reading has begun the position counts from the start of the record, so it includes the 10
  // bytes before the data. A position of 0 means the record has not been started.
  EXPECT_EQ(position, 10u + 10203u);
  ASSERT_EQ(ReadImageSegmentBytes(57, &node, &position, &bytes, buffer), 57u) << "37 bytes left, then 20 more";
  EXPECT_EQ(bytes, buffer);
  EXPECT_TRUE(std::equal(buffer, buffer + 57, data.begin() + 10203));
  EXPECT_EQ(node, list[3]);
  // Read the rest and compare all of it.
  Bytes read(data.begin(), data.begin() + 10260);
  for (uint32_t got; (got = ReadImageSegmentBytes(57, &node, &position, &bytes, buffer)) != 0;) {
    read.insert(read.end(), bytes, bytes + got);
    // 20,580 is 361 * 57 + 3, so the final answer is 3 bytes; an answer below 57 marks the end of
    // the data.
    if (got < 57) break;
  }
  EXPECT_EQ(read, data);
}

// Random damage to picture headers: sizes stay defaults or some value, the
// reads stay inside the bytes (the sanitizer watches), insertion ends with
// a status.
TEST_F(PictureTest, DamagedPictureHeadersNeverReadPastTheirBytes) {
  // The fixed seed gives the same damage on each run, so a failing round can be repeated.
  std::mt19937 random(4033);
  const Bytes seeds[] = {Gif(30, 20, 64), Jpeg(30, 20, 64), Png(30, 20, 64), [] {
                           Bytes bmp(64, 0);
                           bmp[0] = 'B';
                           bmp[1] = 'M';
                           return bmp;
                         }()};
  for (int round = 0; round < 400; ++round) {
    Bytes bytes = seeds[round % 4];
    for (int flips = 0; flips < 6; ++flips) bytes[random() % bytes.size()] = uint8_t(random());
    // The cut comes after the damage because the damage takes a remainder by the size, which may
    // be 0 from here on. Lengths run from 0 to 64.
    bytes.resize(random() % (bytes.size() + 1));
    uint16_t w = 0, h = 0;
    bool ihdr = false;
    imagesize::GifScreenSize(bytes.data(), bytes.size(), &w, &h);
    imagesize::JpegFrameSize(bytes.data(), bytes.size(), imagesize::FrameMarkers::kAll, &w, &h);
    imagesize::PngSize(bytes.data(), bytes.size(), &w, &h, &ihdr);
    RecordNodeList list({GraphicRecord(0, 0, false), ImageHeader(0, 0, 0, 0), Segment(bytes)});
    EXPECT_EQ(GetGraphicSize(list.first(), &w, &h), 0);
    rtaction_info* c = Context();
    // Three types against four seeds: within 12 rounds each kind of picture is passed under each
    // type, mostly a wrong one.
    const plat::STATUS status = AppendGraphicFromMemory(bytes.data(), uint32_t(bytes.size()), 1 + round % 3,
                                                        &c->writer, 0, 0, nullptr, nullptr, nullptr, nullptr,
                                                        nullptr, 0);
    EXPECT_TRUE(status == 0 || status == 257 || status == 263) << status;
  }
}

}  // namespace
}  // namespace picturetest
