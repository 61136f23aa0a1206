// Services that read or write a note: the digest of an attachment's content
// and a named cache written out as text items.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "platform/attach.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "session/md5.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

// Gives each test a fresh database with one open document that has no attachments until Attach
// adds them.
class NoteServices : public testsupport::DataDirTest {
 protected:
  void SetUp() override {
    db_ = std::make_unique<testsupport::TestDatabase>();
    id_ = db_->AddDocument({testsupport::TextItem("Subject", "attachments")});
    note_ = std::make_unique<testsupport::OpenNote>(db_->handle(), id_);
  }
  plat::NOTEHANDLE note() const { return note_->handle(); }
  void Attach(const std::string& content, const char* name) {
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(plat::AttachBytes(note(), content.data(), uint32_t(content.size()), name, 0), 0);
  }
  static std::string Md5Of(const std::string& bytes) {
    char text[kMD5TextSize];
    EXPECT_EQ(DigestBuffer(bytes.data(), uint32_t(bytes.size()), text), 0);
    return text;
  }

  // Members are destroyed in reverse order, so note_ goes before the db_ whose handle it was
  // opened with.
  std::unique_ptr<testsupport::TestDatabase> db_;
  plat::NOTEID id_ = 0;
  std::unique_ptr<testsupport::OpenNote> note_;
};

TEST_F(NoteServices, DigestAttachmentFindsTheFileByItsWholeNameInAnyCase) {
  std::string big(300000, '\0');
  // The i / 256 term shifts the pattern every 256 bytes, so neighbouring stretches differ and a
  // piece read twice or out of order changes the digest.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 + i / 256);
  Attach("first file", "report.txt");
  // Attached second, so the search has to go past a name that does not match.
  Attach(big, "Photo.JPG");
  char text[kMD5TextSize];
  ASSERT_EQ(DigestAttachment(note(), text, "photo.jpg", nullptr), 0);
  EXPECT_EQ(text, Md5Of(big));
  ASSERT_EQ(DigestAttachment(note(), text, "REPORT.TXT", nullptr), 0);
  EXPECT_EQ(text, Md5Of("first file"));
  EXPECT_EQ(DigestAttachment(note(), text, "report", nullptr), 1028);  // a prefix is no match
  EXPECT_EQ(DigestAttachment(note(), text, "report.txt.bak", nullptr), 1028);
}

TEST_F(NoteServices, DigestAttachmentWithoutAttachmentsIsNotFound) {
  char text[kMD5TextSize];
  EXPECT_EQ(DigestAttachment(note(), text, "none.txt", nullptr), 1028);
}

// A "$FILE" item whose content cannot be read must not give a digest of
// whatever part was delivered.
TEST_F(NoteServices, DigestAttachmentReportsAFailedExtraction) {
  const char name[] = "ghost.bin";
  // The name follows the FILEOBJECT directly and without its terminator, hence the - 1:
  // "ghost.bin" takes 9 bytes.
  std::vector<char> value(sizeof(plat::FILEOBJECT) + sizeof name - 1, 0);
  plat::FILEOBJECT object{};
  object.Header.ObjectType = plat::OBJECT_FILE;
  object.Header.RRV = 0x7FFFFFF0;  // no such object
  object.FileNameLength = sizeof name - 1;
  object.FileSize = 1000;
  std::memcpy(value.data(), &object, sizeof object);
  std::memcpy(value.data() + sizeof object, name, sizeof name - 1);
  ASSERT_EQ(plat::ItemAppend(note(), 0, "$FILE", 5, plat::TYPE_OBJECT, value.data(),
                             uint32_t(value.size())),
            0);
  // Starts out nonempty, so the empty text at the end proves that the failure cleared it.
  char text[kMD5TextSize] = "x";
  const plat::STATUS status = DigestAttachment(note(), text, name, nullptr);
  EXPECT_NE(status, 0);
  // 1028 would mean that no such attachment exists, but this one is found by name and fails only
  // when its content is read.
  EXPECT_NE(status, 1028);
  EXPECT_STREQ(text, "");
}

TEST_F(NoteServices, CopyFromCachedStuffToFieldWritesOneTextItemPerSegment) {
  RAZAviZiredod session;
  std::string text(70000, 'x');
  // The marks stand on the first byte of each segment: one holds 65406 bytes, so offset 65406
  // opens the second, which takes the remaining 4594.
  text[0] = 'A';
  text[65406] = 'B';
  ASSERT_EQ(session.CopyToCachedStuff(uint32_t(text.size()), "JSONresult", text.data(), 0),
            70000u);
  EXPECT_EQ(session.CopyFromCachedStuffToField("JSONresult", note(), "Result"), 70000u);
  plat::ItemRef item;
  ASSERT_EQ(plat::ItemFind(note(), "Result", 6, &item), 0);
  std::vector<uint32_t> lengths;
  std::string joined;
  do {
    EXPECT_EQ(item.type, plat::TYPE_TEXT);
    EXPECT_EQ(item.flags & plat::ITEM_SUMMARY, 0);
    const char* value = static_cast<const char*>(plat::LockBlock(item.value));
    ASSERT_NE(value, nullptr);
    // A text item's value starts with a two-byte type word that item.length includes, so both the
    // start and the length are corrected by 2.
    joined.append(value + 2, item.length - 2);
    plat::UnlockBlock(item.value);
    lengths.push_back(item.length - 2);
  } while (plat::ItemFindNext(note(), item.item, "Result", 6, &item) == 0);
  // The order matters as well as the sizes: the items must be found in the order of the segments
  // for the joined text to match.
  EXPECT_EQ(lengths, (std::vector<uint32_t>{65406, 4594}));
  EXPECT_EQ(joined, text);
  // A note handle of 0 writes nothing and reports 0 bytes.
  EXPECT_EQ(session.CopyFromCachedStuffToField("JSONresult", 0, "Result"), 0u);
}

}  // namespace
