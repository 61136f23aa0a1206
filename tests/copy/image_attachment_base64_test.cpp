// The base64 writers of pictures held in image segments and of file
// attachments: line layouts, the cache writer, the hand-over to a running
// rendering, compressed and damaged attachments.
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "platform/attach.h"
#include "platform/item.h"
#include "platform/environment.h"
#include "platform/object.h"
#include "platform/status.h"
#include "session/session.h"
#include "tests/render/elements/picture_records.h"
#include "tests/support/record_nodes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using picturetest::Bytes;
using testsupport::RecordNodeList;

Bytes Pattern(size_t size) {
  Bytes data(size);
  for (size_t i = 0; i < size; ++i) data[i] = uint8_t(i * 131 + 7);
  return data;
}

// The reference base64 of the bytes in lines of `width` ending in `end`.
std::string Reference(const Bytes& data, size_t width, const std::string& end) {
  std::string text(data.size() * 2 + 8, '\0');
  text.resize(EncodeBase64(nullptr, text.data(), data.data(), uint32_t(data.size()), nullptr, 0, 0));
  std::string lines;
  for (size_t at = 0; at < text.size(); at += width) lines += text.substr(at, width) + end;
  return lines;
}

std::string ImageText(const Bytes& data, uint16_t mode, int breaks, bool extension = false) {
  RecordNodeList list;
  list.Add(picturetest::ImageHeader(1, 1, 1, uint32_t(data.size())));
  if (extension) {
    // The extension record gives the image's data size (its first 32-bit value).
    Bytes fixed(18, 0);
    for (int i = 0; i < 4; ++i) fixed[2 + i] = uint8_t(data.size() >> (8 * i));
    list.Add(testsupport::Record(82, fixed, testsupport::HeaderForm::Byte));
  }
  for (size_t at = 0; at < data.size(); at += 10240)
    list.Add(picturetest::Segment(Bytes(data.begin() + long(at), data.begin() + long(std::min(data.size(), at + 10240)))));
  std::string out(data.size() * 3 + 64, '\0');
  out.resize(EncodeImageBase64(nullptr, out.data(), list.first(), nullptr, mode, breaks, nullptr));
  return out;
}

TEST(ImageBase64, LinesFollowTheLineMode) {
  EXPECT_EQ(ImageText(Pattern(57), 0, 1), Reference(Pattern(57), 76, "\r\n"));
  const std::string folded = ImageText(Pattern(54), 2, 1);
  EXPECT_EQ(folded.size(), 73u);
  EXPECT_EQ(folded.back(), '\n');
  EXPECT_EQ(ImageText(Pattern(200), 2, 1), [] {
    std::string r = Reference(Pattern(200), 72, "\n");
    for (size_t at = r.find('\n'); at + 1 < r.size(); at = r.find('\n', at + 2)) r.insert(at + 1, " ");
    return r;
  }());
  const Bytes across = Pattern(25000);  // lines cross segment boundaries
  EXPECT_EQ(ImageText(across, 1, 1), Reference(across, 76, "\n"));
  EXPECT_EQ(ImageText(across, 0, 0), Reference(across, 1u << 30, ""));
}

TEST(ImageBase64, AnExtensionRecordIsPassedOverAnythingElseGivesNothing) {
  EXPECT_EQ(ImageText(Pattern(100), 1, 1, true), Reference(Pattern(100), 76, "\n"));
  RecordNodeList list({picturetest::ImageHeader(1, 1, 1, 4), testsupport::TextRecord("x")});
  char out[16] = "z";
  EXPECT_EQ(EncodeImageBase64(nullptr, out, list.first(), nullptr, 1, 1, nullptr), 0u);
  EXPECT_STREQ(out, "");
}

TEST(ImageBase64, NoMoreIsWrittenThanTheHeaderSizesTheTextFor) {
  // Writers size their text from the header: 10 bytes declared give 16
  // characters, whatever the segments hold; a size whose text no 32-bit
  // length holds gives none.
  const struct {
    uint32_t declared;
    const char* expected;
  } cases[] = {
      {10, nullptr},
      {3221225475u, ""},
  };
  for (const auto& c : cases) {
    RecordNodeList list({picturetest::ImageHeader(1, 1, 1, c.declared), picturetest::Segment(Pattern(3000))});
    char out[32] = "z";
    const uint32_t n = EncodeImageBase64(nullptr, out, list.first(), nullptr, 1, 0, nullptr);
    EXPECT_EQ(std::string(out, n), c.expected ? c.expected : Reference(Bytes(Pattern(10)), 1u << 30, ""))
        << c.declared;
  }
}

TEST(ImageBase64, TheCacheGetsEveryLine) {
  testsupport::TempDataDir dir;
  RAZAviZiredod session;
  const Bytes data = Pattern(57 * 600);
  RecordNodeList list;
  list.Add(picturetest::ImageHeader(1, 1, 1, uint32_t(data.size())));
  for (size_t at = 0; at < data.size(); at += 10240)
    list.Add(picturetest::Segment(Bytes(data.begin() + long(at), data.begin() + long(std::min(data.size(), at + 10240)))));
  EXPECT_EQ(EncodeImageBase64ToCache(&session, "Pictures", list.first(), 0, 1), 600u * 78);
  std::string back(600 * 78 + 1, '\0');
  back.resize(session.CopyFromCachedStuff(uint32_t(back.size()), "Pictures", back.data()));
  EXPECT_EQ(back, Reference(data, 76, "\r\n"));
}

class AttachmentBase64 : public ::testing::Test {
 protected:
  AttachmentBase64() : db_("attach.nsf"), id_(db_.AddNote({})), note_(db_.handle(), id_) {}

  void Attach(const std::string& name, const Bytes& bytes) {
    ASSERT_EQ(plat::AttachBytes(note_.handle(), bytes.data(), uint32_t(bytes.size()), name.c_str(), 0), 0);
  }
  // An attachment marked compressed (or not) whose stored object holds
  // `stored` bytes.
  void AttachCompressed(const std::string& name, const Bytes& stored, uint32_t file_size,
                        uint16_t compression = 1) {
    uint32_t object_id = 0;
    ASSERT_EQ(plat::ObjectAllocate(db_.handle(), uint32_t(stored.size()), 1, 0, &object_id), 0);
    ASSERT_EQ(plat::ObjectWrite(db_.handle(), object_id, 0, stored.data(), uint32_t(stored.size())), 0);
    plat::FILEOBJECT descriptor{};
    descriptor.Header.RRV = object_id;
    descriptor.FileNameLength = uint16_t(name.size());
    descriptor.CompressionType = compression;
    descriptor.FileSize = file_size;
    std::string value(reinterpret_cast<const char*>(&descriptor), sizeof descriptor);
    value += name;
    ASSERT_EQ(plat::ItemAppend(note_.handle(), 7, "$FILE", 5, plat::TYPE_OBJECT, value.data(),
                               uint32_t(value.size())), 0);
  }
  std::string Written(const std::string& name, uint16_t mode, uint32_t* result = nullptr) {
    std::string out(1 << 20, '\0');
    const uint32_t n = WriteAttachmentBase64(&session_, note_.handle(), out.data(), name.c_str(), nullptr,
                                             nullptr, mode);
    if (result) *result = n;
    out.resize(std::strlen(out.c_str()));
    return out;
  }

  testsupport::TempDataDir dir_;
  RAZAviZiredod session_;
  testsupport::TestDatabase db_;
  plat::NOTEID id_;
  testsupport::OpenNote note_;
};

TEST_F(AttachmentBase64, EmptyAndMissingAttachments) {
  Attach("empty.txt", {});
  uint32_t result = 99;
  EXPECT_EQ(Written("empty.txt", 1, &result), "");
  EXPECT_EQ(result, 0u);
  Attach("file.txt", Pattern(10));
  Written("file", 1, &result);
  EXPECT_EQ(result, 1028u);
  EXPECT_EQ(Written("FILE.TXT", 1), Reference(Pattern(10), 76, "\n"));
}

TEST_F(AttachmentBase64, LinesEndWhereTheBytesEnd) {
  Attach("57.bin", Pattern(57));
  Attach("58.bin", Pattern(58));
  EXPECT_EQ(Written("57.bin", 1), Reference(Pattern(57), 76, "\n"));
  const std::string text = Written("58.bin", 1);
  EXPECT_EQ(text, Reference(Pattern(58), 76, "\n"));
  EXPECT_EQ(text.size(), 77u + 5u);  // a full line, then four characters and LF
  EXPECT_EQ(text.substr(text.size() - 3), "==\n");
}

TEST_F(AttachmentBase64, CompressedOrNotGiveOneText) {
  const Bytes data = Pattern(5000);
  Attach("plain.bin", data);
  AttachCompressed("damaged.bin", data, uint32_t(data.size()));  // stored size not below the file size
  for (uint16_t mode : {0, 1, 2, 3}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(Written("damaged.bin", mode), Written("plain.bin", mode));
  }
  // The stand-in store keeps no compressed form: content shorter than its
  // file size fails the extraction, and the writer returns that failure.
  AttachCompressed("packed.bin", Bytes(data.begin(), data.begin() + 4000), 5000);
  uint32_t result = 0;
  EXPECT_EQ(Written("packed.bin", 1, &result), "");
  EXPECT_NE(result, 0u);
  const std::string folded = Written("plain.bin", 2);
  for (size_t at = 0; at < folded.size(); at = folded.find('\n', at) + 1) EXPECT_EQ(folded[at], ' ');
  const std::string json = Written("plain.bin", 3);
  EXPECT_NE(json.find("\\r\\n"), std::string::npos);
  EXPECT_EQ(json.find('\n'), std::string::npos);
}

// An uncompressed attachment whose object is shorter than its stated size
// gives no short text answered as a count: the read failure is logged and
// returned, as for an object that cannot be read.
TEST_F(AttachmentBase64, AnObjectShorterThanItsFileSizeFails) {
  AttachCompressed("short.bin", Pattern(4000), 5000, 0);
  uint32_t result = 0;
  EXPECT_EQ(Written("short.bin", 1, &result), "");
  EXPECT_EQ(result, uint32_t{plat::ERR_CORRUPT_VALUE});
  std::ifstream log(plat::LogPath());
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find("Error reading attached file short.bin"), std::string::npos);
  // Its stated size met, the same object is encoded whole.
  AttachCompressed("whole.bin", Pattern(4000), 4000, 0);
  EXPECT_EQ(Written("whole.bin", 1), Reference(Pattern(4000), 76, "\n"));
}

TEST_F(AttachmentBase64, TheRepairIsLogged) {
  AttachCompressed("damaged.bin", Pattern(100), 100);
  Written("damaged.bin", 1);
  std::ifstream log(plat::LogPath());
  std::stringstream text;
  text << log.rdbuf();
  EXPECT_NE(text.str().find("Defect detected!"), std::string::npos);
  EXPECT_NE(text.str().find("Defect corrected!"), std::string::npos);
}

TEST_F(AttachmentBase64, StreamingGoesToTheCache) {
  Attach("file.bin", Pattern(300));
  EXPECT_EQ(StreamAttachmentBase64(&session_, note_.handle(), nullptr, "file.bin", nullptr, 1),
            Reference(Pattern(300), 76, "\n").size());
  std::string back(2000, '\0');
  back.resize(session_.CopyFromCachedStuff(2000, "n/a", back.data()));
  EXPECT_EQ(back, Reference(Pattern(300), 76, "\n"));
}

}  // namespace
