// File-resource items written from disk files and memory: the header and
// segment records, the size item, and the refusals that leave the old item.
#include <fstream>
#include <string>

#include "platform/item.h"
#include "richtext/model/rtbackend.h"
#include "richtext/records/loader.h"
#include "format/statuses.h"
#include "tests/rtitem/item_test_support.h"

namespace itemtest {
namespace {

using testsupport::ByteWriter;

// The value the writer stores (type word first), built here on its own.
Bytes ExpectedValue(const std::string& extension, const Bytes& content) {
  ByteWriter w;
  w.U16(1);
  const uint32_t pad = extension.size() & 1;
  const uint32_t segments = uint32_t((content.size() + 10239) / 10240);
  w.U16(0x61).U32(uint32_t(24 + extension.size() + pad)).U16(uint16_t(extension.size()));
  w.U32(uint32_t(content.size())).U32(segments).U32(0).U32(0);
  w.Text(extension).Zeros(pad);
  for (size_t at = 0; at < content.size(); at += 10240) {
    const size_t n = std::min<size_t>(10240, content.size() - at);
    w.U16(0x60).U32(uint32_t(18 + n)).U16(uint16_t(n)).U16(uint16_t(n + (n & 1))).U32(0).U32(0);
    w.Raw(content.data() + at, n).Zeros(n & 1);
  }
  return w.Take();
}

Bytes Content(size_t size) {
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + i / 251);
  return bytes;
}

class FileResource : public ItemTest {
 protected:
  FileResource() {
    id_ = db_.AddDesignNote(testsupport::DesignKind::FileResource, "data.bin",
                            {testsupport::CompositeItem("$FileData", CdStream().Add(testsupport::TextRecord("old")))});
    EXPECT_EQ(item_.ConnectFileResource("", db_.path().c_str(), "data.bin", nullptr), 0);
    old_ = StoredValues(item_.Handle, "$FileData");
  }
  std::string WriteFile(const Bytes& bytes) {
    const std::string path = data_dir().File("content.bin");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
  double FileSize() {
    double size = -1;
    plat::ItemGetNumber(item_.Handle, "$FileSize", &size);
    return size;
  }

  plat::NOTEID id_ = 0;
  KavelRTItem item_{&session_};
  std::vector<Bytes> old_;
};

// 10,240 bytes make one segment, one more byte a second (padded), none a
// header alone; an extension of odd length is padded.
TEST_F(FileResource, SegmentsOfTheContent) {
  struct Case {
    const char* extension;
    size_t size;
  };
  for (const Case& c : {Case{"bin", 10240}, Case{"data", 10241}, Case{"css", 0}, Case{"", 64382}, Case{"html", 25}}) {
    SCOPED_TRACE(std::to_string(c.size) + " " + c.extension);
    const Bytes content = Content(c.size);
    ASSERT_EQ(item_.CreateFileResourceRichTextItem(c.extension, WriteFile(content).c_str()), 0);
    const std::vector<Bytes> stored = StoredValues(item_.Handle, "$FileData");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0], ExpectedValue(c.extension, content));
    EXPECT_EQ(FileSize(), double(c.size));
    // From memory the same.
    ASSERT_EQ(item_.CreateFileResourceRichTextItemFromBuffer(
                  c.extension, reinterpret_cast<const char*>(content.data()), uint32_t(c.size)),
              0);
    EXPECT_EQ(StoredValues(item_.Handle, "$FileData"), stored);
  }
}

// A refused write leaves the resource as it was.
TEST_F(FileResource, RefusalsKeepTheOldItem) {
  EXPECT_EQ(item_.CreateFileResourceRichTextItem("bin", WriteFile(Content(64383)).c_str()), kStatusOutOfMemory);
  EXPECT_EQ(item_.CreateFileResourceRichTextItem("bin", data_dir().File("none.bin").c_str()), kStatusNoNote);
  const Bytes full = Content(64382);
  const auto* bytes = reinterpret_cast<const char*>(full.data());
  EXPECT_EQ(item_.CreateFileResourceRichTextItemFromBuffer("bin", bytes, 64383), kStatusOutOfMemory);
  // Beside the largest content there is room for an extension of 872 bytes.
  EXPECT_EQ(item_.CreateFileResourceRichTextItemFromBuffer(std::string(873, 'x').c_str(), bytes, 64382),
            kStatusBadArgument);
  EXPECT_EQ(item_.CreateFileResourceRichTextItemFromBuffer(std::string(70000, 'x').c_str(), bytes, 10),
            kStatusBadArgument);
  EXPECT_EQ(StoredValues(item_.Handle, "$FileData"), old_);
  EXPECT_EQ(FileSize(), -1);
  EXPECT_EQ(item_.CreateFileResourceRichTextItemFromBuffer(std::string(872, 'x').c_str(), bytes, 64382), 0);
  EXPECT_EQ(StoredValues(item_.Handle, "$FileData")[0].size(), 65406u);
}

TEST_F(FileResource, NeedsAConnectedItem) {
  KavelRTItem loose(&session_);
  EXPECT_EQ(loose.CreateFileResourceRichTextItemFromBuffer("txt", "abc", 3), kStatusBadInput);
  EXPECT_EQ(loose.Error, 551);
  EXPECT_EQ(loose.CreateFileResourceRichTextItem("txt", WriteFile(Content(3)).c_str()), kStatusBadInput);
}

TEST_F(FileResource, SavedResourceReadsBackThroughTheItem) {
  const Bytes content = Content(30000);
  ASSERT_EQ(item_.CreateFileResourceRichTextItem("bin", WriteFile(content).c_str()), 0);
  ASSERT_EQ(item_.Save(), 0);
  testsupport::OpenNote stored(db_.handle(), id_);
  EXPECT_EQ(StoredValues(stored.handle(), "$FileData")[0], ExpectedValue("bin", content));
}

// Records the item loaded before the write stand for the old content: they
// are dropped, so neither Save nor the next read brings that content back.
TEST_F(FileResource, RecordsLoadedBeforeTheWriteDoNotOutliveIt) {
  const Bytes content = Content(3000);
  for (uint16_t cache : {1, 0}) {
    SCOPED_TRACE(cache);
    item_.CacheRecords = cache;
    item_.Backend->records = LoadRichTextRecords(&item_, nullptr, 0, 0, nullptr);
    ASSERT_NE(item_.Backend->records, nullptr);
    ASSERT_EQ(item_.CreateFileResourceRichTextItemFromBuffer(
                  "bin", reinterpret_cast<const char*>(content.data()), uint32_t(content.size())),
              0);
    EXPECT_EQ(item_.Backend->records, nullptr);
    ASSERT_EQ(item_.Save(), 0);
    testsupport::OpenNote stored(db_.handle(), id_);
    EXPECT_EQ(StoredValues(stored.handle(), "$FileData")[0], ExpectedValue("bin", content));
  }
}

}  // namespace
}  // namespace itemtest
