// Attachment icons drawn and written as graphics, and images handed back
// as base64 or raw bytes: these run on the graphics writers and readers of
// the copy code and on the base64 writers of the document export.
#include <algorithm>
#include <string>
#include <vector>

#include "format/statuses.h"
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

}  // namespace
}  // namespace enginetest
