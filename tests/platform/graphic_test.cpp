// Graphic conversion: bitmap groups become GIFs that an independent reader
// opens at the bitmap's size with the bitmap's pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "platform/graphic.h"
#include "platform/status.h"
#include "tests/platform/picture_check.h"
#include "tests/support/fixtures.h"

using namespace plat;

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the records of a small bitmap by hand, feeds them to the graphic conversion and checks
// the GIF that comes back. MakeRecord writes the common start of a record, Header and Segment fill
// in their own fields, and TestBitmap puts the records in order. Convert adds them one by one,
// runs the conversion with Receive as its callback and frees it, so the result ends up in an
// Output. The tests compare pixels with a hand-written table, with an encoder round trip and with
// fixture groups, then damage the same records. A Record keeps its signature apart from its bytes,
// so damaged bytes still go in under the old signature.
struct Record {
  uint16_t signature;
  Bytes bytes;  // canonical, header included
};

// The record is the zeroed fixed part followed by the tail, and its length field counts both but
// no pad byte. The fixed part must be at least 6 bytes, because the signature takes bytes 0 and 1
// and the length bytes 2 to 5. Byte 1 stays zero, so just signatures below 256 can be built here.
Record MakeRecord(uint16_t signature, size_t fixed, const Bytes& tail = {}) {
  Record r{signature, Bytes(fixed, 0)};
  r.bytes.insert(r.bytes.end(), tail.begin(), tail.end());
  r.bytes[0] = static_cast<uint8_t>(signature);
  uint32_t length = static_cast<uint32_t>(r.bytes.size());
  std::memcpy(r.bytes.data() + 2, &length, 4);
  return r;
}

// Writes the low byte first, whatever the machine's byte order. The caller must leave room for two
// bytes at the offset.
void Set16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The last field ends at byte 37, which fills the 38 fixed bytes exactly. Width and height sit at
// 22 and 24, where the fixture and damage tests read them back as the expected GIF size.
Record Header(uint16_t width, uint16_t height, uint16_t colors, uint16_t patterns, uint16_t bpp = 8) {
  Record r = MakeRecord(149, 38);
  Set16(r.bytes, 22, width);
  Set16(r.bytes, 24, height);
  Set16(r.bytes, 26, bpp);
  Set16(r.bytes, 28, 1);
  Set16(r.bytes, 30, 8);
  Set16(r.bytes, 32, 1);
  Set16(r.bytes, 34, colors);
  Set16(r.bytes, 36, patterns);
  return r;
}

// The codes start right after the 18 fixed bytes, and bytes 16 and 17 hold their count. The second
// segment of the test bitmap has 7 + 2 code bytes, so it stores 9 there and is 27 bytes long in
// all.
Record Segment(uint16_t lines, const Bytes& code) {
  Record r = MakeRecord(150, 18, code);
  Set16(r.bytes, 14, lines);
  Set16(r.bytes, 16, static_cast<uint16_t>(code.size()));
  return r;
}

// Five colours and one pattern; the 16 x 5 picture below uses every code.
const Bytes kPalette = {0, 0, 0, 255, 255, 255, 200, 10, 20, 30, 140, 60, 1, 2, 250};
// One pattern takes 24 bytes, of which an 8-bit picture uses the first 8, one per pixel. The
// filler value 9 lies past the five colours, so reading it by mistake could not pass for a valid
// pixel.
const Bytes kPattern = {0, 1, 2, 3, 4, 3, 2, 1, /* unused */ 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9};
// One entry per picture line, each making exactly 16 pixels. A byte from 0xC0 up is a run, its low
// six bits the count and the next byte the colour: 0xC8, 2 is eight pixels of colour 2. 0x40 is
// followed by a repeat count and a pattern number, each repeat giving 8 pixels. A small byte such
// as 0x03 is the number of literal pixels after it.
const std::vector<Bytes> kCodes = {
    {0xC8, 2, 0x48 - 0x40 + 0x00, 1, 2, 3, 4, 0, 1, 2, 3},  // 8 x colour 2, then 8 literals
    {0x40, 2, 0},                                           // the pattern twice
    {0x03, 4, 4, 4, 0xCD, 1},                               // 3 literals, 13 x colour 1
    {0xC4, 3, 0x40, 1, 0, 0xC4, 0},                         // 4, the pattern once, 4
    {0xD0, 4},                                              // 16 x colour 4
};
const std::vector<Bytes> kExpected = {
    {2, 2, 2, 2, 2, 2, 2, 2, 1, 2, 3, 4, 0, 1, 2, 3},
    {0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 4, 3, 2, 1},
    {4, 4, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {3, 3, 3, 3, 0, 1, 2, 3, 4, 3, 2, 1, 0, 0, 0, 0},
    {4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4},
};

Bytes Join(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The test bitmap: header, two segments (3 and 2 lines), an unused 197
// record, the pattern and colour tables.
std::vector<Record> TestBitmap() {
  // The damage tests pick records by position: 0 is the header, 1 and 2 the segments, 3 the 197
  // record, 4 the patterns and 5 the colours. The line counts of the segments must add up to the
  // header's height, here 3 + 2 = 5.
  return {Header(16, 5, 5, 1),
          Segment(3, Join({kCodes[0], kCodes[1], kCodes[2]})),
          Segment(2, Join({kCodes[3], kCodes[4]})),
          MakeRecord(197, 10),
          MakeRecord(152, 6, kPattern),
          MakeRecord(151, 6, kPalette)};
}

// What one run delivered, and the status that Receive is to hand back to the converter.
struct Output {
  Bytes gif;
  int calls = 0;
  STATUS answer = NOERROR;
};

// Each call replaces the bytes of the one before, so the call count is what shows that the GIF
// came in a single piece.
[[nodiscard]] STATUS Receive(void* ctx, const void* data, uint32_t length, void* reserved) {
  auto* out = static_cast<Output*>(ctx);
  EXPECT_EQ(reserved, nullptr);
  out->gif.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + length);
  ++out->calls;
  return out->answer;
}

// Adds every record (197 answers 1173 and is passed over), runs, frees.
[[nodiscard]] STATUS Convert(const std::vector<Record>& records, Output* out) {
  // Zero means no conversion yet; the first record added fills in the handle.
  GRAPHICHANDLE conversion = 0;
  STATUS status = NOERROR;
  for (const Record& r : records) {
    status = GraphicConvertAddRecord(&conversion, r.signature, r.bytes.data(),
                                     static_cast<uint32_t>(r.bytes.size()));
    // Just this answer to just this record is forgiven. Any other failure ends the loop and
    // becomes the result, and the run is then skipped.
    if (r.signature == 197 && status == ERR_RECORD_NOT_CONVERTED) status = NOERROR;
    if (status != NOERROR) break;
  }
  if (status == NOERROR) status = GraphicConvertRun(conversion, Receive, out);
  // A failed add may still have made the conversion, so it is freed on every path, and the earlier
  // status is still the one returned.
  if (conversion != 0) {
    EXPECT_EQ(GraphicConvertFree(conversion), NOERROR);
  }
  return status;
}

// A GIF stores its screen width in bytes 6 and 7 and its height in bytes 8 and 9, low byte first.
// The caller must make sure that there are at least 10 bytes.
uint16_t GifWidth(const Bytes& gif) { return static_cast<uint16_t>(gif[6] | gif[7] << 8); }
uint16_t GifHeight(const Bytes& gif) { return static_cast<uint16_t>(gif[8] | gif[9] << 8); }

TEST(GraphicConversion, TestBitmapBecomesAGifWithItsExactPixels) {
  Output out;
  ASSERT_EQ(Convert(TestBitmap(), &out), NOERROR);
  EXPECT_EQ(out.calls, 1);
  const picture_test::ScratchFolder folder;
  picture_test::WriteBytes(folder + "/test.gif", out.gif.data(), out.gif.size());
  // Copied out by value, because the returned vector is a temporary that is gone after this
  // statement.
  picture_test::Picture picture = picture_test::DecodeWithPillow({folder + "/test.gif"})[0];
  ASSERT_EQ(picture.error, "");
  EXPECT_EQ(picture.format, "GIF");
  ASSERT_EQ(picture.width, 16);
  ASSERT_EQ(picture.height, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 16; ++x) {
      // Each colour takes three palette bytes. Pixel (0, 0) has index 2, so its colour starts at
      // byte 6 and is 200, 10, 20, expected as 0xC80A14FF with full opacity. The widening to 32
      // bits comes before the shift, since a red of 200 shifted by 24 would not fit an int.
      const uint8_t* c = &kPalette[3 * kExpected[y][x]];
      EXPECT_EQ(picture.Pixel(x, y), uint32_t{c[0]} << 24 | uint32_t{c[1]} << 16 | uint32_t{c[2]} << 8 | 0xFF)
          << x << "," << y;
    }
}

TEST(GraphicConversion, EncodedPicturesComeBackPixelExact) {
  std::mt19937 random(31);
  for (uint32_t width : {1u, 7u, 63u, 64u, 200u, 1500u}) {
    bitmap::IndexedImage image;
    image.width = width;
    image.height = 37;
    // The red value is the index itself, so no two entries are equal and a swapped or shifted
    // palette shows up.
    for (int i = 0; i < 200; ++i)
      image.palette.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
    for (uint32_t i = 0; i < width * image.height; ++i)  // runs of every length, and noise
      image.pixels.push_back(static_cast<uint8_t>(random() % 4 == 0 ? random() % 200 : (i / (1 + i % 70)) % 200));
    Bytes records;
    bitmap::EncodeBitmap(image, &records);
    bitmap::BitmapRecords parts;
    std::vector<std::string> segments;
    // Six bytes are the signature and length that must be there before a record can be measured.
    for (size_t pos = 0; pos + 6 <= records.size();) {
      uint32_t length;
      std::memcpy(&length, &records[pos + 2], 4);
      // The view points into the encoded bytes, so that vector must stay alive and unchanged until
      // the decode below is done.
      std::string_view record(reinterpret_cast<const char*>(&records[pos]), length);
      // Records of patterns are not gathered, so the decode has to succeed without a pattern
      // table.
      if (records[pos] == 149) parts.header = record;
      if (records[pos] == 150) parts.segments.push_back(record);
      if (records[pos] == 151) parts.colors = record;
      // Records start at even offsets. One of 27 bytes is followed by a pad byte that its length
      // leaves out, so the next starts 28 further on.
      pos += length + (length & 1);
    }
    bitmap::IndexedImage back;
    ASSERT_EQ(bitmap::DecodeBitmap(parts, &back), NOERROR) << width;
    EXPECT_EQ(back.width, width);
    EXPECT_TRUE(back.pixels == image.pixels) << width;
    EXPECT_TRUE(back.palette == image.palette) << width;
  }
}

// The bitmap groups of the fixture notes: every one converts, and its GIF
// shows what an independent reading of its records shows.
TEST(GraphicConversion, FixtureBitmapsConvertToWhatTheirRecordsShow) {
  TARNO_REQUIRE_FIXTURES();
  const picture_test::ScratchFolder folder;
  std::vector<std::string> gifs, record_files;
  std::vector<std::pair<int, int>> sizes;
  for (const auto& composite : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    std::vector<Record> group;
    // Ends the open group, if there is one: converts it, writes its GIF and its raw records under
    // the same number, notes the size and empties the group. The lists get one entry each per
    // group, so one index fits all of them later.
    auto flush = [&] {
      if (group.empty()) return;
      Output out;
      const std::string name = folder + "/" + std::to_string(gifs.size());
      EXPECT_EQ(Convert(group, &out), NOERROR) << composite.note->folder;
      Bytes all;
      for (const Record& r : group) {
        all.insert(all.end(), r.bytes.begin(), r.bytes.end());
        // The pad byte goes into the file alone; the record's own bytes and length stay as they
        // were.
        if (r.bytes.size() & 1) all.push_back(0);
      }
      picture_test::WriteBytes(name + ".gif", out.gif.data(), out.gif.size());
      picture_test::WriteBytes(name + ".cd", all.data(), all.size());
      gifs.push_back(name + ".gif");
      record_files.push_back(name + ".cd");
      // A group is opened by a 149 record and nothing else, so its first record is the header with
      // the width at 22 and the height at 24.
      sizes.emplace_back(group[0].bytes[22] | group[0].bytes[23] << 8, group[0].bytes[24] | group[0].bytes[25] << 8);
      group.clear();
    };
    for (auto [offset, length] : testsupport::RecordSpans(composite.records)) {
      const uint8_t* r = composite.records.data() + offset;
      // A header always belongs to a group, while the other kinds count only once a header has
      // opened one. The zero high byte makes the single byte r[0] the whole signature.
      const bool in_group = r[1] == 0 && (r[0] == 149 || (!group.empty() && r[0] >= 150 && r[0] <= 152) ||
                                          (!group.empty() && r[0] == 197));
      // A new header also closes the group before it, so 149, 150, 151, 149 gives two groups. The
      // flush has to come before the push, or the new header would end up in the old group.
      if (!in_group || r[0] == 149) flush();
      if (in_group) group.push_back(Record{r[0], Bytes(r, r + length)});
    }
    // A group that runs to the end of the composite has no later record to close it.
    flush();
  }
  // Without this the loop below would pass with nothing compared.
  ASSERT_FALSE(gifs.empty());
  std::vector<picture_test::Picture> pictures = picture_test::DecodeWithPillow(gifs);
  std::vector<picture_test::Picture> expected = picture_test::DecodeBitmapRecords(record_files);
  for (size_t i = 0; i < gifs.size(); ++i) {
    ASSERT_EQ(pictures[i].error, "") << gifs[i];
    EXPECT_EQ(pictures[i].format, "GIF");
    EXPECT_EQ(pictures[i].width, sizes[i].first) << gifs[i];
    EXPECT_EQ(pictures[i].height, sizes[i].second) << gifs[i];
    ASSERT_EQ(expected[i].error, "") << record_files[i];
    EXPECT_TRUE(expected[i].rgba == pictures[i].rgba) << record_files[i];
  }
}

TEST(GraphicConversion, DamagedOrOversizedBitmapsGiveStatuses) {
  struct Case {
    const char* what;
    std::vector<Record> records;
    STATUS expected;
  };
  // Both helpers change a fresh copy of the test bitmap, so each case differs from a good one just
  // in the part it names.
  auto with = [](int index, Record replacement) {
    std::vector<Record> records = TestBitmap();
    records[index] = std::move(replacement);
    return records;
  };
  auto without = [](int index) {
    std::vector<Record> records = TestBitmap();
    records.erase(records.begin() + index);
    return records;
  };
  const Bytes short_line = {0xC8, 2, 0x07, 1, 2, 3, 4, 0, 1, 2};  // 15 pixels, then codes run out
  // Most cases break a single rule. 0xD1 is a run of 17 in a line of 16, colour 5 is one past the
  // last of five, and pattern 1 does not exist when there is one pattern, number 0. 8000 x 8000
  // has sides below the refused 16385, so it is the product, 64 million pixels, that is too large.
  const std::vector<Case> cases = {
      {"no header", without(0), ERR_IMAGE_FORMAT},
      {"no colour table", without(5), ERR_IMAGE_FORMAT},
      {"no pattern table", without(4), ERR_IMAGE_FORMAT},
      {"no segments", {Header(16, 5, 5, 1), MakeRecord(151, 6, kPalette)}, ERR_IMAGE_FORMAT},
      {"a line missing", without(2), ERR_IMAGE_FORMAT},
      {"too many lines", with(2, Segment(3, Join({kCodes[3], kCodes[4], kCodes[4]}))), ERR_IMAGE_FORMAT},
      {"codes run out", with(1, Segment(3, Join({short_line, kCodes[1], kCodes[2]}))), ERR_IMAGE_FORMAT},
      {"run past the width", with(2, Segment(2, Join({kCodes[3], {0xD1, 4}}))), ERR_IMAGE_FORMAT},
      {"unknown code", with(2, Segment(2, Join({kCodes[3], {0x90, 4}}))), ERR_IMAGE_FORMAT},
      {"no such pattern", with(2, Segment(2, Join({{0xC4, 3, 0x40, 1, 1, 0xC4, 0}, kCodes[4]}))), ERR_IMAGE_FORMAT},
      {"colour past the table", with(2, Segment(2, Join({kCodes[3], {0xD0, 5}}))), ERR_IMAGE_FORMAT},
      {"data size past the record", [] { auto r = TestBitmap(); r[2].bytes[16] = 200; return r; }(), ERR_IMAGE_FORMAT},
      {"colour table too short", with(5, MakeRecord(151, 6, Bytes(kPalette.begin(), kPalette.end() - 1))), ERR_IMAGE_FORMAT},
      {"16 bits per pixel", with(0, Header(16, 5, 5, 1, 16)), ERR_IMAGE_FORMAT},
      {"no colours", with(0, Header(16, 5, 0, 1)), ERR_IMAGE_FORMAT},
      {"second header", [] { auto r = TestBitmap(); r.push_back(Header(16, 5, 5, 1)); return r; }(), ERR_IMAGE_FORMAT},
      {"wider than allowed", with(0, Header(16385, 5, 5, 1)), ERR_IMAGE_TOO_LARGE},
      {"more pixels than allowed", with(0, Header(8000, 8000, 5, 1)), ERR_IMAGE_TOO_LARGE},
      {"record of another kind", [] { auto r = TestBitmap(); r.push_back(MakeRecord(82, 20)); return r; }(), ERR_BAD_ARGUMENT},
      {"length not its header's", [] { auto r = TestBitmap(); r[1].bytes.resize(r[1].bytes.size() + 4); return r; }(), ERR_BAD_ARGUMENT},
  };
  for (const Case& c : cases) {
    Output out;
    EXPECT_EQ(Convert(c.records, &out), c.expected) << c.what;
    // A refused bitmap must not reach the callback at all, not even with part of a GIF.
    EXPECT_EQ(out.calls, 0) << c.what;
  }
}

TEST(GraphicConversion, UnusedRecordCallbackAnswerAndHandles) {
  GRAPHICHANDLE conversion = 0;
  const Record unused = MakeRecord(197, 10);
  EXPECT_EQ(GraphicConvertAddRecord(&conversion, 197, unused.bytes.data(), 10), ERR_RECORD_NOT_CONVERTED);
  EXPECT_NE(conversion, 0u);  // the first record makes the conversion
  for (const Record& r : TestBitmap()) {
    // The 197 record was already given above, as the very first one.
    if (r.signature == 197) continue;
    ASSERT_EQ(GraphicConvertAddRecord(&conversion, r.signature, r.bytes.data(),
                                      static_cast<uint32_t>(r.bytes.size())),
              NOERROR);
  }
  Output out;
  // Any value other than NOERROR would do; it shows that the run passes the callback's answer on
  // unchanged.
  out.answer = 1028;
  EXPECT_EQ(GraphicConvertRun(conversion, Receive, &out), 1028);  // the callback's answer
  EXPECT_EQ(GifWidth(out.gif), 16);
  EXPECT_EQ(GifHeight(out.gif), 5);
  // The refused call leaves the conversion in place, as the successful free after it shows.
  EXPECT_EQ(GraphicConvertRun(conversion, nullptr, &out), ERR_BAD_ARGUMENT);
  EXPECT_EQ(GraphicConvertFree(conversion), NOERROR);
  EXPECT_EQ(GraphicConvertFree(conversion), ERR_INVALID_HANDLE);
  EXPECT_EQ(GraphicConvertRun(conversion, Receive, &out), ERR_INVALID_HANDLE);
  EXPECT_EQ(GraphicConvertAddRecord(nullptr, 149, unused.bytes.data(), 10), ERR_BAD_ARGUMENT);
}

// Bitmaps are outside input: damaged copies of the test bitmap give a status
// or a GIF of the header's size, never a crash.
TEST(GraphicConversion, SeededDamageGivesAStatusOrAGifOfTheStatedSize) {
  std::mt19937 random(2024);
  for (int round = 0; round < 3000; ++round) {
    std::vector<Record> records = TestBitmap();
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i) {
      Record& r = records[random() % records.size()];
      // An earlier change in the same round may have cut the record to nothing, and a remainder by
      // zero must not be taken.
      if (r.bytes.empty()) continue;
      switch (random() % 3) {
        case 0: r.bytes[random() % r.bytes.size()] = static_cast<uint8_t>(random()); break;
        // The new size runs from 0 to the present one, so a record may vanish entirely or stay
        // whole.
        case 1: r.bytes.resize(random() % (r.bytes.size() + 1)); break;
        default: r.bytes.insert(r.bytes.begin() + random() % (r.bytes.size() + 1), static_cast<uint8_t>(random()));
      }
    }
    Output out;
    if (Convert(records, &out) != NOERROR) continue;
    // Stops here if the GIF is short, because the two size checks read up to byte 9.
    ASSERT_GE(out.gif.size(), 10u);
    // The expected size is read from the header after the damage, so a changed width that is still
    // accepted must show up in the GIF.
    EXPECT_EQ(GifWidth(out.gif), records[0].bytes[22] | records[0].bytes[23] << 8);
    EXPECT_EQ(GifHeight(out.gif), records[0].bytes[24] | records[0].bytes[25] << 8);
  }
}

}  // namespace
