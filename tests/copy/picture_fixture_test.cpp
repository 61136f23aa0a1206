// Every picture of the real notes: its size read, its bytes copied whole and
// written to a file that `file` recognises, and every bitmap turned into a
// GIF of the bitmap header's size (or refused with a status).
#include <cstdio>
#include <map>

#include "copy/copy.h"
#include "copy/image_size.h"
#include "platform/status.h"
#include "tests/copy/picture_fixture.h"
#include "tests/support/file_type.h"
#include "tests/support/fixtures.h"
#include "tests/support/record_nodes.h"

namespace picturetest {
namespace {

using testsupport::RecordNodeList;

std::vector<Bytes> SplitRecords(const Bytes& stream) {
  std::vector<Bytes> records;
  for (const auto& [offset, length] : testsupport::RecordSpans(stream))
    records.emplace_back(stream.begin() + long(offset), stream.begin() + long(offset + length));
  return records;
}

class FixturePictures : public PictureTest {};

TEST_F(FixturePictures, EveryStoredPictureIsReadWholeAndWrittenAsStored) {
  TARNO_REQUIRE_FIXTURES();
  UseRecords(enginetest::CdStream::TextParagraphs({"own"}));
  int pictures = 0, bitmaps = 0, converted = 0;
  std::map<plat::STATUS, int> refused;
  const std::string path = data_dir().File("picture");
  for (const testsupport::FixtureComposite& value : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    RecordNodeList list(SplitRecords(value.records));
    for (size_t i = 0; i < list.size(); ++i) {
      cdrecord_info* node = list[i];
      SCOPED_TRACE(value.note->folder + " " + value.item_name + " record " + std::to_string(i));
      if (node->record_type == kSigImageHeader && FindImageSegments(node)) {
        ++pictures;
        const uint32_t size = ReadDword(node->data + 12);
        const uint16_t type = ReadWord(node->data + 6);
        uint16_t w = 0, h = 0;
        ASSERT_EQ(GetGraphicSize(node, &w, &h), 0);
        // A header of a known type gives its own size; sides it leaves 0 stay 100.
        const uint16_t hw = ReadWord(node->data + 8), hh = ReadWord(node->data + 10);
        if (type) {
          EXPECT_EQ(w, hw ? hw : 100);
          EXPECT_EQ(h, hh ? hh : 100);
        }
        Bytes whole(size + 1, 0xEE);
        ASSERT_EQ(CopyImageSegments(node, whole.data(), size), size) << "the segments hold the header's size";
        whole.pop_back();
        ASSERT_EQ(WriteGraphicToFile(item_.get(), path.c_str(), node), 0);
        EXPECT_EQ(ReadFile(path), whole);
        // Stored types do not always name the data (JPEG bytes under type 3):
        // the file only has to be a picture.
        EXPECT_EQ(testsupport::FileMimeType(path).rfind("image/", 0), 0u) << "type " << type;
        // The cursor reads the same bytes.
        cdrecord_info* cursor = const_cast<cdrecord_info*>(FindImageSegments(node));
        uint32_t position = 0;
        uint8_t buffer[57];
        const uint8_t* bytes = nullptr;
        Bytes read;
        for (uint32_t got; (got = ReadImageSegmentBytes(57, &cursor, &position, &bytes, buffer)) != 0;) {
          read.insert(read.end(), bytes, bytes + got);
          if (got < 57) break;
        }
        EXPECT_EQ(read, whole);
      }
      if (node->record_type == kSigBitmapHeader && !(node->prev && node->prev->record_type == kSigStorageLink)) {
        ++bitmaps;
        const plat::STATUS status = ConvertBitmapToFile(item_.get(), path.c_str(), node);
        if (status) {
          ++refused[status];
          EXPECT_TRUE(status == plat::ERR_IMAGE_FORMAT || status == plat::ERR_IMAGE_TOO_LARGE) << status;
          continue;
        }
        ++converted;
        const Bytes gif = ReadFile(path);
        uint16_t w = 0, h = 0;
        ASSERT_TRUE(imagesize::GifScreenSize(gif.data(), gif.size(), &w, &h));
        EXPECT_EQ(w, ReadWord(node->data + 22));
        EXPECT_EQ(h, ReadWord(node->data + 24));
        EXPECT_EQ(testsupport::FileMimeType(path), "image/gif");
      }
    }
  }
  EXPECT_GT(pictures, 0);
  EXPECT_GT(converted, 0);
  std::printf("fixture pictures: %d images, %d bitmaps (%d converted)\n", pictures, bitmaps, converted);
}

}  // namespace
}  // namespace picturetest
