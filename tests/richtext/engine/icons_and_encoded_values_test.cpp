// Attachment icons drawn and written as graphics, and images handed back
// as base64 or raw bytes: these run on the graphics writers and readers of
// the copy code and on the base64 writers of the document export.
#include <algorithm>
#include <string>
#include <vector>

#include "format/statuses.h"
#include "platform/attach.h"
#include "platform/item.h"
#include "platform/object.h"
#include "tests/support/cd_records_edits.h"
#include "tests/support/engine_fixture.h"

namespace enginetest {
namespace {

using namespace testsupport;

uint16_t Sig(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | 0xFF00) : r[0]; }

std::vector<uint16_t> Signatures(const std::vector<Bytes>& records) {
  std::vector<uint16_t> out;
  for (const Bytes& r : records) out.push_back(Sig(r));
  return out;
}

using IconsAndEncodedValues = EngineTest;

TEST_F(IconsAndEncodedValues, RefreshDrawsANewIconInThePlaceOfTheOld) {
  CdStream body = CdStream::TextParagraphs({"a"});
  body.Add(HotspotWithData(4, 0, std::string("ATT1.pdf") + '\0' + "report.pdf" + '\0'));
  body.Add(GraphicRecord()).Add(GifHeader(8)).Add(ImageSegmentRecord(GifData(8))).Add(PlainRecord(0xFF76, 30));
  body.Add(HotspotEndRecord());
  UseRecords(body);
  ASSERT_EQ(Chunk("Everything")->RefreshAttachmentIcon(1, "SuffixText=v2"), 0);
  const std::vector<uint16_t> signatures = Signatures(StoredRecords());
  EXPECT_EQ(std::count(signatures.begin(), signatures.end(), 153), 1);
  EXPECT_EQ(std::count(signatures.begin(), signatures.end(), 0xFF76), 0) << "the old caption goes";
  EXPECT_EQ(signatures.back(), 174);
}

// The file-type icon comes from the database's image resource of the
// attachment's extension when there is one: the picture drawn differs from
// the one drawn without it.
TEST_F(IconsAndEncodedValues, RefreshTakesTheFileTypeIconFromAnImageResource) {
  auto refreshed = [this]() {
    CdStream body = CdStream::TextParagraphs({"a"});
    body.Add(HotspotWithData(4, 0, std::string("ATT1.pdf") + '\0' + "report.pdf" + '\0'));
    body.Add(GraphicRecord()).Add(GifHeader(8)).Add(ImageSegmentRecord(GifData(8))).Add(HotspotEndRecord());
    UseRecords(body);
    EXPECT_EQ(Chunk("Everything")->RefreshAttachmentIcon(1, ""), 0);
    std::vector<Bytes> picture;
    for (const Bytes& r : StoredRecords())
      if (Sig(r) == 124 || Sig(r) == 125) picture.push_back(r);
    return picture;
  };
  const std::vector<Bytes> without = refreshed();
  ASSERT_FALSE(without.empty());
  const std::string gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\xff\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01"
                        "\x00\x00\x02\x02D\x01\x00;",
                        35);
  ByteWriter header;
  header.U16(1).U16(1).U16(1).U32(uint32_t(gif.size())).U32(0).Zeros(6);
  CdStream image{Record(125, header.bytes(), testsupport::HeaderForm::Long)};
  ByteWriter segment;
  segment.U16(uint16_t(gif.size())).U16(uint16_t(gif.size())).Text(gif);
  image.Add(Record(124, segment.bytes(), testsupport::HeaderForm::Long));
  db_.AddDesignNote(DesignKind::ImageResource, "custom/fileicon/pdf.gif", {CompositeItem("$ImageData", image)});
  const std::vector<Bytes> with = refreshed();
  ASSERT_FALSE(with.empty());
  EXPECT_NE(with, without);
}

std::string Encoded(KavelRTChunk* chunk, uint32_t size, uint32_t encoding, RAZAviZiredod& session) {
  session.ReturnArea[0] = '\0';
  session.ReturnLength = 0;
  chunk->AlterRichText(kActionGetEncodedValue, size, 0, encoding, 0, nullptr, nullptr, nullptr, nullptr);
  return std::string(session.ReturnArea, session.ReturnLength);
}

TEST_F(IconsAndEncodedValues, ImagesComeBackWhenTheyFitTheBuffer) {
  const struct {
    uint32_t data_size;
    uint32_t encoding;
    bool fits;
  } cases[] = {{2200, 0, true},   // about 3,000 characters of base64
               {3700, 0, false},  // about 5,000
               {3000, 2, true},   // raw bytes
               {5000, 2, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.data_size);
    CdStream body = CdStream::TextParagraphs({"a"});
    body.Add(GraphicRecord()).Add(GifHeader(k.data_size)).Add(ImageSegmentRecord(GifData(k.data_size)));
    UseRecords(body);
    const std::string value = Encoded(Chunk("Everything"), 4096, k.encoding, session_);
    EXPECT_EQ(!value.empty(), k.fits);
    if (k.fits && k.encoding == 2) {
      EXPECT_EQ(value.substr(0, 6), "GIF89a");
    }
  }
}

TEST_F(IconsAndEncodedValues, AnImageIsMeasuredByTheSizeItsBase64IsWrittenFor) {
  // An extension record after the header gives the image's data size: the
  // base64 is written for that size, so the room is checked against it, not
  // against the header's own (smaller) figure.
  Bytes extension(18, 0);
  const uint32_t declared = 60000;
  for (int i = 0; i < 4; ++i) extension[2 + i] = uint8_t(declared >> (8 * i));
  CdStream body = CdStream::TextParagraphs({"a"});
  body.Add(GraphicRecord()).Add(GifHeader(100)).Add(Record(82, extension, testsupport::HeaderForm::Byte));
  body.Add(ImageSegmentRecord(GifData(declared)));
  UseRecords(body);
  EXPECT_EQ(Encoded(Chunk("Everything"), 4096, 0, session_), "");
}

// An attachment comes back in the base64 form asked for: unbroken, or in
// lines of 76 characters ended by a line feed; it comes back when that form
// fits the buffer. 3,050 bytes take 4,068 characters unbroken and 4,122 in
// lines: a 4,096-byte buffer takes the first form, not the second.
TEST_F(IconsAndEncodedValues, AttachmentsComeBackInTheFormAskedFor) {
  const struct {
    size_t size;
    uint32_t encoding;
    bool fits;
  } cases[] = {{400, 0, true}, {400, 1, true}, {3050, 0, true}, {3050, 1, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.size) + " bytes, encoding " + std::to_string(k.encoding));
    std::string bytes(k.size, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + 3);
    CdStream body = CdStream::TextParagraphs({"a"});
    body.Add(HotspotWithData(4, 0, std::string("blob.bin") + '\0' + "blob.bin" + '\0')).Add(HotspotEndRecord());
    UseRecords(body);
    ASSERT_EQ(plat::AttachBytes(note_, bytes.data(), uint32_t(bytes.size()), "blob.bin", 0), 0);
    const size_t encoded = (bytes.size() + 2) / 3 * 4;
    KavelRTChunk* chunk = Chunk("Everything");
    session_.ReturnArea[0] = '\0';
    session_.ReturnLength = 0;
    chunk->AlterRichText(kActionGetEncodedValue, 4096, 1, k.encoding, 0, nullptr, nullptr, nullptr, nullptr);
    const std::string value(session_.ReturnArea, session_.ReturnLength);
    if (!k.fits) {
      EXPECT_EQ(value, "");
      continue;
    }
    const size_t breaks = k.encoding ? (encoded + 75) / 76 : 0;
    EXPECT_EQ(size_t(std::count(value.begin(), value.end(), '\n')), breaks) << value;
    EXPECT_EQ(value.find('\r'), std::string::npos);
    std::string joined = value;
    joined.erase(std::remove(joined.begin(), joined.end(), '\n'), joined.end());
    EXPECT_EQ(joined.size(), encoded);
    EXPECT_EQ(joined.substr(0, 4), "AwoR");  // the first three bytes 3, 10, 17
  }
}

// An attachment whose stored object is shorter than the size it states is
// damaged: no text is handed back as its base64.
TEST_F(IconsAndEncodedValues, AnAttachmentShorterThanItsSizeGivesNothing) {
  CdStream body = CdStream::TextParagraphs({"a"});
  body.Add(HotspotWithData(4, 0, std::string("short.bin") + '\0' + "short.bin" + '\0')).Add(HotspotEndRecord());
  UseRecords(body);
  const std::string stored(300, 'x');
  uint32_t object_id = 0;
  ASSERT_EQ(plat::ObjectAllocate(db_.handle(), uint32_t(stored.size()), 1, 0, &object_id), 0);
  ASSERT_EQ(plat::ObjectWrite(db_.handle(), object_id, 0, stored.data(), uint32_t(stored.size())), 0);
  plat::FILEOBJECT descriptor{};
  descriptor.Header.RRV = object_id;
  descriptor.FileNameLength = 9;
  descriptor.FileSize = 400;
  const std::string value = std::string(reinterpret_cast<const char*>(&descriptor), sizeof descriptor) + "short.bin";
  ASSERT_EQ(plat::ItemAppend(note_, 7, "$FILE", 5, plat::TYPE_OBJECT, value.data(), uint32_t(value.size())), 0);
  session_.ReturnArea[0] = '\0';
  session_.ReturnLength = 0;
  Chunk("Everything")->AlterRichText(kActionGetEncodedValue, 4096, 1, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(std::string(session_.ReturnArea, session_.ReturnLength), "");
}

// A link or another hotspot before the attachment names no file: the
// attachment after it is the one handed back.
TEST_F(IconsAndEncodedValues, TheFirstAttachmentComesBackPastTheLinksBeforeIt) {
  const std::string bytes = "attached";
  CdStream body = CdStream::TextParagraphs({"a"});
  body.Add(HotspotWithData(1, 0x1000, std::string("http://example.com") + '\0')).Add(TextRecord("link"));
  body.Add(HotspotEndRecord());
  body.Add(HotspotWithData(4, 0, std::string("blob.bin") + '\0' + "blob.bin" + '\0')).Add(HotspotEndRecord());
  UseRecords(body);
  ASSERT_EQ(plat::AttachBytes(note_, bytes.data(), uint32_t(bytes.size()), "blob.bin", 0), 0);
  session_.ReturnArea[0] = '\0';
  session_.ReturnLength = 0;
  Chunk("Everything")->AlterRichText(kActionGetEncodedValue, 4096, 1, 0, 0, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(std::string(session_.ReturnArea, session_.ReturnLength), "YXR0YWNoZWQ=");
}

}  // namespace
}  // namespace enginetest
