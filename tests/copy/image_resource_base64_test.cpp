// The base64 of an image resource's graphic: its size, and the text written
// with a prefix, whole or handed over in pieces.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "rtitem/image_resource_records.h"
#include "session/session.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using namespace testsupport;

class ImageResourceBase64 : public DataDirTest {
 protected:
  void SetUp() override {
    DataDirTest::SetUp();
    RegisterImageResourceRecords();
  }
  void AddLogoDeclaring(const Bytes& data, uint32_t declared) {
    db_.AddDesignNote(DesignKind::ImageResource, "logo.gif",
                      {CompositeItem("$ImageData", SegmentedGraphic(data, {data.size()}, declared))});
  }
  void AddLogo(const Bytes& data, const std::vector<size_t>& pieces) {
    db_.AddDesignNote(DesignKind::ImageResource, "logo.gif",
                      {CompositeItem("$ImageData", SegmentedGraphic(data, pieces, uint32_t(data.size())))});
  }

  std::string PlainBase64(const Bytes& data) {
    std::string text(data.size() * 2 + 8, '\0');
    text.resize(EncodeBase64(&session_, text.data(), data.data(), uint32_t(data.size()), nullptr, 1, 0));
    return text;
  }

  RAZAviZiredod session_;
  TestDatabase db_{"images.nsf"};
};

TEST_F(ImageResourceBase64, EncodedLengthOfAnImageResource) {
  AddLogo(Bytes(57, 1), {57});
  EXPECT_EQ(GetImageResourceEncodedLength(&session_, db_.handle(), "logo.gif", 0, 1), 78u);
  EXPECT_EQ(GetImageResourceEncodedLength(&session_, db_.handle(), "logo.gif", 1, 0), 76u);
  EXPECT_EQ(GetImageResourceEncodedLength(&session_, db_.handle(), "logo.gif?w=1", 0, 1), 0u)
      << "a query part is not cut off";
  EXPECT_EQ(GetImageResourceEncodedLength(&session_, db_.handle(), "none.gif", 0, 1), 0u);
}

// Pieces handed over are collected in order; what stays in the text follows them.
void Collect(void* owner, char* text, uint32_t length) {
  static_cast<std::string*>(owner)->append(text, length);
}

TEST_F(ImageResourceBase64, TextIsThePrefixAndTheBase64WholeOrHandedOver) {
  Bytes data(300);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 13);
  AddLogo(data, {100, 200});
  const std::string expected = PlainBase64(data);
  ASSERT_EQ(expected.size(), 400u);

  uint32_t length = 0;
  int heap = 0;
  char* text = WriteImageResourceData(&session_, db_.handle(), "logo.gif", nullptr, &length, &heap, "CUSTOM,", 1,
                                      0, nullptr);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(length, 400u) << "the prefix is not counted";
  EXPECT_EQ(std::string(text), "CUSTOM," + expected);
  EXPECT_EQ(heap, 0);
  TARNO_FREE(&session_, text);

  std::string handed;
  base64_hand_over hand_over;
  hand_over.limit = 100;
  hand_over.take = Collect;
  hand_over.owner = &handed;
  text = WriteImageResourceData(&session_, db_.handle(), "logo.gif", nullptr, &length, &heap, nullptr, 1, 0,
                                &hand_over);
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(handed.empty());
  EXPECT_EQ(handed + std::string(text, length), expected);
  TARNO_FREE(&session_, text);

  EXPECT_EQ(WriteImageResourceData(&session_, db_.handle(), "none.gif", nullptr, &length, &heap, "CUSTOM,", 1, 0,
                                   nullptr),
            nullptr);
  EXPECT_EQ(length, 0u);
}

TEST_F(ImageResourceBase64, TheTextHoldsNoMoreThanTheHeaderSays) {
  // The text is sized from the image header's data size: image segments
  // holding more bytes than that must not write past it. What the text
  // holds is the image data up to that size, or what the segments hold.
  Bytes data(3000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 3);
  const struct {
    uint32_t declared;
    size_t encoded_bytes;
  } cases[] = {
      {300, 300},    // more data than declared: cut to the declared size
      {3000, 3000},  // as declared
      {4000, 3000},  // less data than declared: what there is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.declared);
    TestDatabase db{"declared" + std::to_string(c.declared) + ".nsf"};
    db.AddDesignNote(DesignKind::ImageResource, "logo.gif",
                     {CompositeItem("$ImageData", SegmentedGraphic(data, {1000, 2000}, c.declared))});
    uint32_t length = 0;
    int heap = 0;
    char* text = WriteImageResourceData(&session_, db.handle(), "logo.gif", nullptr, &length, &heap, "P,", 1, 0,
                                        nullptr);
    ASSERT_NE(text, nullptr);
    const std::string expected = PlainBase64(Bytes(data.begin(), data.begin() + long(c.encoded_bytes)));
    EXPECT_EQ(length, expected.size());
    EXPECT_EQ(std::string(text), "P," + expected);
    if (heap) std::free(text);
    else TARNO_FREE(&session_, text);
  }
}

// The text written to a file, which no buffer bounds.
std::string FileText(std::FILE* file) {
  std::string text;
  std::rewind(file);
  for (int ch; (ch = std::fgetc(file)) != EOF;) text.push_back(char(ch));
  return text;
}

TEST_F(ImageResourceBase64, EveryLineModeGetsRoomForItsWholeText) {
  // Mostly 0xFF bytes: base64 "/" characters, which line mode 3 escapes to
  // two each. Lines of 72 with a blank after each break (mode 2) and the
  // escaped text (mode 3) are longer than the 76-column count.
  Bytes data(48300, 0xFF);
  for (size_t i = 0; i < data.size(); i += 7) data[i] = uint8_t(i);
  std::vector<size_t> pieces(data.size() / 10000, 10000);
  pieces.push_back(data.size() % 10000);
  AddLogo(data, pieces);
  for (const uint16_t mode : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3)}) {
    SCOPED_TRACE(mode);
    const std::string path = data_dir().File("logo" + std::to_string(mode) + ".txt");
    std::FILE* file = std::fopen(path.c_str(), "wb+");
    ASSERT_NE(file, nullptr);
    uint32_t length = 0;
    int heap = 0;
    EXPECT_EQ(WriteImageResourceData(&session_, db_.handle(), "logo.gif", file, &length, &heap, "P,", mode, 1,
                                     nullptr),
              nullptr);
    const std::string written = FileText(file);
    std::fclose(file);
    ASSERT_GT(written.size(), 2u);
    EXPECT_EQ(written.substr(0, 2), "P,");
    EXPECT_EQ(length, written.size() - 2) << "the file's base64 characters";

    char* text = WriteImageResourceData(&session_, db_.handle(), "logo.gif", nullptr, &length, &heap, "P,", mode, 1,
                                        nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(heap, 1);
    EXPECT_EQ(length, written.size() - 2);
    EXPECT_EQ(std::string(text), written);
    std::free(text);
  }
}

TEST_F(ImageResourceBase64, ASizeWhoseTextCannotBeHeldGivesNothing) {
  // 3,221,225,475 bytes would take 4,294,967,300 characters: more than a
  // 32-bit length holds. Nothing is written rather than a text sized by a
  // wrapped length.
  AddLogoDeclaring(Bytes(3000, 7), 3221225475u);
  EXPECT_EQ(GetImageResourceEncodedLength(&session_, db_.handle(), "logo.gif", 1, 0), 0u);
  uint32_t length = 0;
  int heap = 0;
  EXPECT_EQ(WriteImageResourceData(&session_, db_.handle(), "logo.gif", nullptr, &length, &heap, "P,", 1, 0,
                                   nullptr),
            nullptr);
  EXPECT_EQ(length, 0u);
}

}  // namespace
