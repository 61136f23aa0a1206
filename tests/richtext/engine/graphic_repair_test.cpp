// The graphic actions: bitmap conversion, removal of graphic data that
// belongs to no graphic, and displayed sizes set back to the image's size.
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "format/statuses.h"
#include "tests/support/engine_fixture.h"

namespace enginetest {
namespace {

using testsupport::ByteWriter;
using testsupport::HeaderForm;
using testsupport::Record;

uint16_t Sig(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }
uint16_t Word(const Bytes& r, size_t at) { return uint16_t(r.at(at) | r.at(at + 1) << 8); }

std::vector<uint16_t> Signatures(const std::vector<Bytes>& records) {
  std::vector<uint16_t> out;
  for (const Bytes& r : records) out.push_back(Sig(r));
  return out;
}

Bytes Long(uint16_t signature, size_t size, uint8_t fill = 0) {
  return Record(signature, Bytes(size, fill), HeaderForm::Long);
}

// Graphic (153): displayed width and height at 6 and 8, version at 24, flags at 25.
Bytes Graphic(uint16_t width, uint16_t height, uint8_t version, uint8_t flags) {
  ByteWriter body;
  body.U16(width).U16(height).Zeros(12).U16(0).U8(version).U8(flags).Zeros(2);
  return Record(153, body.bytes(), HeaderForm::Long);
}

// Image header (125): width 8, height 10, data size 12, segment count 16.
Bytes ImageHeader(uint16_t width, uint16_t height, uint32_t data_size = 4) {
  ByteWriter body;
  body.U16(1).U16(width).U16(height).U32(data_size).U32(1).Zeros(6);
  return Record(125, body.bytes(), HeaderForm::Long);
}

// Bitmap header (149): width 22, height 24.
Bytes BitmapHeader(uint16_t width, uint16_t height) {
  ByteWriter body;
  body.Zeros(16).U16(width).U16(height).Zeros(14);
  return Record(149, body.bytes(), HeaderForm::Long);
}

CdStream Text(const char* text) { return CdStream::TextParagraphs({text}); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

using GraphicRepair = EngineTest;

TEST_F(GraphicRepair, OrphanImageAfterAParagraphGoesWithItsSegmentsAndCountsOnce) {
  CdStream body = Text("a");
  body.Add(testsupport::ParagraphRecord())
      .Add(ImageHeader(4, 4))
      .Add(Long(124, 14))
      .Add(Long(124, 14))
      .Add(testsupport::TextRecord("b"));
  UseRecords(body);
  EXPECT_EQ(Chunk("Everything")->FixupGraphics(0, ""), 1);
  EXPECT_EQ(Signatures(StoredRecords()), (std::vector<uint16_t>{0xFF82, 131, 0xFF85, 129, 0xFF85}));
}

TEST_F(GraphicRepair, OrphanMetafileRunTakesOnlyMetafileSegments) {
  // A bitmap header may follow a metafile segment: it stays, with its segment.
  CdStream body = Text("a");
  body.Add(testsupport::ParagraphRecord())
      .Add(Long(155, 8))
      .Add(Long(155, 8))
      .Add(BitmapHeader(2, 2))
      .Add(Long(150, 8));
  UseRecords(body);
  EXPECT_EQ(Chunk("Everything")->FixupGraphics(0, ""), 1);
  EXPECT_EQ(Signatures(StoredRecords()), (std::vector<uint16_t>{0xFF82, 131, 0xFF85, 129, 149, 150}));
}

// A 1x1 GIF.
const Bytes kGif = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF,
                    0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
                    0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

// A sound picture: its header states the size, data size and segment count
// of the one segment that holds the GIF.
TEST_F(GraphicRepair, GraphicsWithTheirDataStayAndCountNothing) {
  CdStream body = Text("a");
  body.Add(Graphic(0, 0, 2, 1))
      .Add(ImageHeader(1, 1, uint32_t(kGif.size())))
      .Add(testsupport::ImageSegmentRecord(kGif))
      .Add(testsupport::TextRecord("b"));
  UseRecords(body);
  const std::vector<Bytes> before = StoredRecords();
  EXPECT_EQ(Chunk("Everything")->FixupGraphics(0, ""), 0);
  EXPECT_EQ(StoredRecords(), before);
  EXPECT_EQ(Chunk("Everything")->VerifyGraphics(0), 0);
  EXPECT_EQ(StoredRecords(), before);
}

// A bitmap run together with a picture before it is split off with a
// graphic of its own; when it is past mending it is kept as it stands,
// behind that graphic, never as bitmap records without one.
TEST_F(GraphicRepair, AnUnmendableBitmapSplitOffAPictureKeepsItsGraphic) {
  ByteWriter bitmap;
  bitmap.Zeros(16).U16(2).U16(2).U16(8).U16(1).U16(8).U16(10).U16(256).U16(0);  // states 10 segments
  CdStream body = Text("a");
  body.Add(Graphic(0, 0, 2, 1))
      .Add(ImageHeader(1, 1, uint32_t(kGif.size())))
      .Add(testsupport::ImageSegmentRecord(kGif))
      .Add(Record(149, bitmap.bytes(), HeaderForm::Long))
      .Add(Long(150, 8))
      .Add(Long(150, 8))
      .Add(testsupport::TextRecord("b"));
  UseRecords(body);
  Chunk("Everything")->FixupGraphics(2, "");
  const std::vector<Bytes> stored = StoredRecords();
  const std::vector<uint16_t> signatures = Signatures(stored);
  const auto header = std::find(signatures.begin(), signatures.end(), uint16_t(149));
  ASSERT_NE(header, signatures.end()) << "the bitmap stays";
  ASSERT_NE(header, signatures.begin());
  EXPECT_EQ(*(header - 1), 153) << "behind a graphic";
  EXPECT_EQ(Word(stored[size_t(header - signatures.begin())], 32), 10) << "as it stood";
  EXPECT_EQ(std::count(signatures.begin(), signatures.end(), uint16_t(153)), 2);
}

// A bitmap past mending is kept as it was, with every record of its
// picture: segments after a segment or after the colour table are its own,
// no orphans.
TEST_F(GraphicRepair, AnUnmendableBitmapKeepsAllItsRecords) {
  ByteWriter bitmap;
  bitmap.U16(2).U16(2).Zeros(12).U16(2).U16(2).U16(8).U16(1).U16(8).U16(10).U16(256).U16(0);  // states 10 segments
  CdStream body = Text("a");
  body.Add(Graphic(2, 2, 2, 1)).Add(Record(149, bitmap.bytes(), HeaderForm::Long)).Add(Long(151, 6));
  body.Add(Long(150, 8)).Add(Long(150, 8)).Add(testsupport::TextRecord("b"));
  UseRecords(body);
  const std::vector<Bytes> before = StoredRecords();
  Chunk("Everything")->FixupGraphics(2, "");
  EXPECT_EQ(StoredRecords(), before);
}

// FixupGraphics numbers the defects it leaves unfixed from 1 in every call,
// whatever the session counted before; VerifyGraphics leaves that count.
TEST_F(GraphicRepair, FixupGraphicsCountsUnfixedDefectsFromOne) {
  ByteWriter meta_header;
  meta_header.Zeros(10).U32(90).U16(5).Zeros(2);  // states 5 segments
  ByteWriter leading;
  leading.U16(18).U16(18).U16(1).U16(9).U16(0x0300).Zeros(12);
  CdStream body = Text("a");
  body.Add(Graphic(40, 30, 2, 1)).Add(Record(159, meta_header.bytes(), HeaderForm::Long));
  body.Add(Record(155, leading.bytes(), HeaderForm::Long));
  ByteWriter more;
  more.U16(18).U16(18).Raw(Bytes(18, 0x33));
  for (int i = 0; i < 3; ++i) body.Add(Record(155, more.bytes(), HeaderForm::Long));
  body.Add(testsupport::TextRecord("b"));
  UseRecords(body);
  KavelRTChunk* chunk = Chunk("Everything");
  char list[512] = {};
  chunk->MessageList = list;
  chunk->MessageListSize = sizeof list;
  session_.Globals->TargetRecordType = 7;  // left by an earlier call
  EXPECT_EQ(chunk->VerifyGraphics(2), 1);
  EXPECT_EQ(session_.Globals->TargetRecordType, 7);
  chunk->MessageListLength = 0;
  EXPECT_EQ(chunk->FixupGraphics(0, ""), 1);
  EXPECT_EQ(std::string(list).rfind("1) Tarno: Defect detected! ", 0), 0u) << list;
  EXPECT_NE(std::string(list).find("Scenario #7"), std::string::npos) << list;
  chunk->MessageList = nullptr;
}

TEST_F(GraphicRepair, ConvertBitmapsKeepsEveryBitmapItCannotConvertWhole) {
  // Behind a storage link the bitmap is not converted; the second one fails
  // to convert (logged) and keeps its segments and tables too; the third,
  // without segments, gives no picture and keeps its header and table.
  CdStream body = Text("a");
  body.Add(Graphic(0, 0, 1, 0)).Add(testsupport::PlainRecord(0xFFC4, 8)).Add(BitmapHeader(2, 2)).Add(Long(150, 8));
  body.Add(Graphic(0, 0, 1, 0)).Add(BitmapHeader(2, 2)).Add(Long(150, 8)).Add(Long(151, 8)).Add(Long(152, 8));
  body.Add(Long(197, 8));
  body.Add(Graphic(0, 0, 1, 0)).Add(BitmapHeader(2, 2)).Add(Long(151, 8));
  UseRecords(body);
  const std::vector<Bytes> before = StoredRecords();
  KavelRTChunk* chunk = Chunk("Everything");
  chunk->ConvertBitmaps("B");
  EXPECT_EQ(StoredRecords(), before);
  EXPECT_NE(ReadFile(data_dir().File("log.txt")).find("Unable to convert bitmap graphic"), std::string::npos);
}

TEST_F(GraphicRepair, ResetGraphicDimensionsReturnsToTheImagesSize) {
  const struct {
    const char* name;
    uint16_t width, height;
    uint8_t version, flags;
    Bytes natural;
    uint16_t want_width, want_height;
  } cases[] = {
      {"both given, pixels", 200, 100, 2, 1, ImageHeader(400, 300), 400, 300},
      {"width in twips", 1440, 0, 1, 0, ImageHeader(192, 100), 96, 50},
      {"height in pixels", 0, 50, 2, 1, ImageHeader(192, 100), 96, 50},
      {"neither given", 0, 0, 1, 0, BitmapHeader(30, 20), 30, 20},
      // A side scaled past the word's range stays at the largest size the
      // record can hold.
      {"scaled past the word", 60000, 0, 2, 1, ImageHeader(1, 100), 60000, 65535},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    CdStream body = Text("a");
    body.Add(Graphic(k.width, k.height, k.version, k.flags)).Add(k.natural);
    UseRecords(body);
    EXPECT_EQ(Chunk("Everything")->ResetGraphicDimensions(0, ""), 0);
    const std::vector<Bytes> records = StoredRecords();
    const Bytes& g = records.at(3);
    ASSERT_EQ(Sig(g), 153);
    EXPECT_EQ(Word(g, 6), k.want_width);
    EXPECT_EQ(Word(g, 8), k.want_height);
    EXPECT_EQ(Word(g, 22), 1) << "resize switch";
    EXPECT_EQ(g[24], 2) << "version";
    EXPECT_EQ(g[25] & 1, 1) << "pixel flag";
  }
}

TEST_F(GraphicRepair, ResetGraphicDimensionsWithoutAnImageKeepsTheSize) {
  CdStream body = Text("a");
  body.Add(Graphic(300, 200, 1, 0)).Add(testsupport::TextRecord("b"));
  UseRecords(body);
  Chunk("Everything")->ResetGraphicDimensions(0, "");
  const Bytes g = StoredRecords().at(3);
  EXPECT_EQ(Word(g, 6), 300);
  EXPECT_EQ(Word(g, 8), 200);
  EXPECT_EQ(Word(g, 22), 0);
}

}  // namespace
}  // namespace enginetest
