// Image data of graphics in loaded record lists: its digest, and the base64
// size of an image resource's graphic.
#include <string>

#include <gtest/gtest.h>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/note.h"
#include "richtext/records/loader.h"
#include "richtext/records/recordlist.h"
#include "session/base64.h"
#include "session/md5.h"
#include "session/pool.h"
#include "richtext/records/recordlist.h"
#include "format/statuses.h"
#include "tests/support/cd_records.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using namespace testsupport;

// Image header (125) with the data size at offset 12, then the data in
// segment records (124) of the given sizes.
CdStream Graphic(const Bytes& data, const std::vector<size_t>& pieces, uint32_t declared) {
  ByteWriter header;
  header.U16(1).U16(10).U16(10).U32(declared).U32(0).Zeros(6);
  CdStream out{Record(125, header.bytes(), testsupport::HeaderForm::Long)};
  size_t at = 0;
  for (size_t piece : pieces) {
    ByteWriter segment;
    segment.U16(uint16_t(piece)).U16(uint16_t(piece));
    segment.Raw(data.data() + at, piece);
    out.Add(Record(124, segment.bytes(), testsupport::HeaderForm::Long));
    at += piece;
  }
  return out;
}

class ImageRecords : public DataDirTest {
 protected:
  // Loads the stream as the "$ImageData" of a new image resource and
  // returns the digest of its first graphic.
  std::string DigestOf(const CdStream& records) {
    const plat::NOTEID id = db_.AddDesignNote(DesignKind::ImageResource, "pic.gif",
                                              {CompositeItem("$ImageData", records)});
    OpenNote note(db_.handle(), id);
    KavelRTItem item(&session_);
    rtbody_info* list = LoadRichTextRecords(&item, nullptr, 0, note.handle(), "$ImageData");
    char text[kMD5TextSize] = {};
    const plat::STATUS status = DigestImageRecord(list->first_record, text);
    FreeRecordList(&session_, list);
    TARNO_FREE(&session_, list);
    return status ? "status " + std::to_string(status) : text;
  }

  RAZAviZiredod session_;
  TestDatabase db_{"images.nsf"};
};

TEST_F(ImageRecords, DigestDoesNotDependOnHowTheDataIsSplit) {
  Bytes data(300);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7);
  char expected[kMD5TextSize];
  ASSERT_EQ(DigestBuffer(data.data(), uint32_t(data.size()), expected), 0);
  EXPECT_EQ(DigestOf(Graphic(data, {300}, 300)), expected);
  EXPECT_EQ(DigestOf(Graphic(data, {1, 63, 64, 100, 72}, 300)), expected);
  // Data missing from the segments counts as zeros.
  Bytes padded = data;
  padded.resize(320, 0);
  ASSERT_EQ(DigestBuffer(padded.data(), uint32_t(padded.size()), expected), 0);
  EXPECT_EQ(DigestOf(Graphic(data, {150, 150}, 320)), expected);
  EXPECT_EQ(DigestOf(CdStream{ParagraphRecord()}), "status 257");
}

TEST_F(ImageRecords, EncodedLengthOfAnImageResource) {
  Bytes data(57, 1);
  db_.AddDesignNote(DesignKind::ImageResource, "logo.gif",
                    {CompositeItem("$ImageData", Graphic(data, {57}, 57))});
  EXPECT_EQ(GetImageResourceEncodedLength(&session_, db_.handle(), "logo.gif", 0, 1), 78u);
  EXPECT_EQ(GetImageResourceEncodedLength(&session_, db_.handle(), "logo.gif", 1, 0), 76u);
  EXPECT_EQ(GetImageResourceEncodedLength(&session_, db_.handle(), "logo.gif?w=1", 0, 1), 0u)
      << "a query part is not cut off";
  EXPECT_EQ(GetImageResourceEncodedLength(&session_, db_.handle(), "none.gif", 0, 1), 0u);
}

}  // namespace
