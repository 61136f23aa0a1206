// Image data of graphics in loaded record lists: its digest.
#include <string>

#include <gtest/gtest.h>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/note.h"
#include "richtext/records/loader.h"
#include "richtext/records/recordlist.h"
#include "session/md5.h"
#include "session/pool.h"
#include "richtext/records/recordlist.h"
#include "format/statuses.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using namespace testsupport;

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
  EXPECT_EQ(DigestOf(SegmentedGraphic(data, {300}, 300)), expected);
  EXPECT_EQ(DigestOf(SegmentedGraphic(data, {1, 63, 64, 100, 72}, 300)), expected);
  // Data missing from the segments counts as zeros.
  Bytes padded = data;
  padded.resize(320, 0);
  ASSERT_EQ(DigestBuffer(padded.data(), uint32_t(padded.size()), expected), 0);
  EXPECT_EQ(DigestOf(SegmentedGraphic(data, {150, 150}, 320)), expected);
  // Also when the zeros run far past the data, over many blocks.
  padded.resize((1u << 20) + 3, 0);
  ASSERT_EQ(DigestBuffer(padded.data(), uint32_t(padded.size()), expected), 0);
  EXPECT_EQ(DigestOf(SegmentedGraphic(data, {150, 150}, uint32_t(padded.size()))), expected);
  EXPECT_EQ(DigestOf(CdStream{ParagraphRecord()}), "status 257");
}

TEST_F(ImageRecords, ASizeOf512MiBOrMoreIsRefusedNotFilledWithZeros) {
  // A damaged header declaring gigabytes would have its digest taken over
  // that many zeros: the picture is refused as not digestible instead.
  Bytes data(300, 9);
  for (uint32_t declared : {0x20000000u, 0xFFFFFFFFu})
    EXPECT_EQ(DigestOf(SegmentedGraphic(data, {300}, declared)), "status 257") << declared;
}

}  // namespace
