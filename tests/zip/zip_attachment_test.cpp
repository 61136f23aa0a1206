// Files attached to notes: a package read from an attachment, attachments
// written as entries, and a memory package attached to a note.
#include <cstdlib>
#include <string>

#include "copy/copy.h"
#include "platform/attach.h"
#include "platform/note.h"
#include "platform/timedate.h"
#include "tests/support/test_database.h"
#include "tests/zip/zip_test_support.h"

namespace ziptest {
namespace {

// Gives each test its own database object and an open note, on a document just added, to attach
// files to.
class ZipAttachment : public ZipTest {
 protected:
  ZipAttachment() : db_("attachments.nsf"), note_(db_.handle(), db_.AddDocument({})) {}

  // A small package written in memory.
  Bytes Package() {
    zipstorage storage(&session_);
    EXPECT_EQ(storage.OpenZipForWriting(0, nullptr), 0);
    // 12 counts the characters of the text without its terminator: 3 for the opening tag, 5 for
    // hello and 4 for the closing tag.
    EXPECT_EQ(storage.AddDataToZip("index.html", "<p>hello</p>", 12, 1, 1, 0), 0);
    EXPECT_EQ(storage.CloseZipWriter(), 0);
    return BufferBytes(storage);
  }
  void Attach(const std::string& name, const Bytes& bytes) {
    // A failed ASSERT returns from this helper only, so the calling test goes on without the
    // attachment.
    ASSERT_EQ(plat::AttachBytes(note_.handle(), bytes.data(), uint32_t(bytes.size()), name.c_str(), 0), 0);
  }

  // Must stay ahead of note_: members are built in declaration order, and note_ is initialized
  // from this one's handle.
  testsupport::TestDatabase db_;
  testsupport::OpenNote note_;
};

TEST_F(ZipAttachment, PackageReadFromAnAttachment) {
  const Bytes package = Package();
  Attach("Book.zip", package);
  plat::AttachmentInfo info{};
  ASSERT_EQ(plat::AttachmentFind(note_.handle(), "Book.zip", &info), 0);
  zipstorage storage(&session_);
  // It was attached as Book.zip, so this succeeds only if the look-up ignores case.
  ASSERT_EQ(storage.LoadNoteAttachment(note_.handle(), "book.ZIP"), 0);
  EXPECT_EQ(BufferBytes(storage), package);
  EXPECT_EQ(storage.capacity, package.size());
  EXPECT_EQ(plat::TimeCompare(&storage.created, &info.created), 0);
  EXPECT_EQ(plat::TimeCompare(&storage.modified, &info.modified), 0);
  ASSERT_EQ(storage.OpenZipForReading(), 0);
  storage.entries = storage.ReadZipDirectory();
  ASSERT_EQ(storage.LoadZipEntry(storage.entries, 0), 0);
  EXPECT_EQ(std::string(static_cast<char*>(zipentry::GetData(storage.entries)), storage.entries->length),
            "<p>hello</p>");
  storage.CloseZipReader();
  EXPECT_NE(storage.LoadNoteAttachment(note_.handle(), "other.zip"), 0);
  EXPECT_EQ(storage.LoadNoteAttachment(note_.handle(), nullptr), 257);
  // The package it held stays.
  EXPECT_EQ(BufferBytes(storage), package);
}

TEST_F(ZipAttachment, AttachmentsAsEntries) {
  const Bytes text = SampleBytes(5000);
  const Bytes archive = Package();
  Attach("notes.txt", text);
  Attach("inner.zip", archive);
  Attach("gone.txt", BytesOf("to be removed"));
  zipstorage storage(&session_);
  ASSERT_EQ(storage.OpenZipForWriting(0, nullptr), 0);
  // An empty entry name makes the entry take the attachment's name, as entries[0] shows below.
  EXPECT_EQ(zipstorage::AddNoteAttachmentToZip(note_.handle(), "notes.txt", "", &storage, 0), 0);
  EXPECT_EQ(zipstorage::AddNoteAttachmentToZip(note_.handle(), "INNER.zip", "files/inner.zip", &storage, 0), 0);
  // The final 1 takes the attachment off the note once its bytes are in the package: the entry
  // reads back below, while AttachmentFind no longer finds the file.
  EXPECT_EQ(zipstorage::AddNoteAttachmentToZip(note_.handle(), "gone.txt", "gone.txt", &storage, 1), 0);
  // An empty attachment name counts as success but adds nothing, so of these five calls only three
  // leave an entry.
  EXPECT_EQ(zipstorage::AddNoteAttachmentToZip(note_.handle(), "", "x", &storage, 0), 0);
  EXPECT_NE(zipstorage::AddNoteAttachmentToZip(note_.handle(), "missing.txt", "", &storage, 0), 0);
  ASSERT_EQ(storage.CloseZipWriter(), 0);
  plat::AttachmentInfo info{};
  EXPECT_NE(plat::AttachmentFind(note_.handle(), "gone.txt", &info), 0);
  EXPECT_EQ(plat::AttachmentFind(note_.handle(), "notes.txt", &info), 0);
  const std::string path = Path("attachments.zip");
  ASSERT_EQ(storage.WriteZipBufferToFile(path.c_str()), 0);
  const std::vector<CheckedEntry> entries = PythonEntries(path);
  // ASSERT rather than EXPECT, since the indexing below would run past the vector if fewer came
  // back.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "notes.txt");
  EXPECT_EQ(entries[0].data, text);
  // ZIP method 8 is deflate; 0, expected for the inner package, means stored.
  EXPECT_EQ(entries[0].method, 8);
  // A package is stored as it is.
  EXPECT_EQ(entries[1].name, "files/inner.zip");
  EXPECT_EQ(entries[1].method, 0);
  EXPECT_EQ(entries[1].data, archive);
  EXPECT_EQ(entries[2].data, BytesOf("to be removed"));
}

TEST_F(ZipAttachment, MemoryPackageOntoANote) {
  zipstorage storage(&session_);
  ASSERT_EQ(storage.OpenZipForWriting(0, nullptr), 0);
  ASSERT_EQ(storage.AddDataToZip("a.txt", "a", 1, 1, 1, 0), 0);
  ASSERT_EQ(storage.CloseZipWriter(), 0);
  EXPECT_EQ(storage.AttachZipBufferToNote(db_.handle(), note_.handle(), ""), 257);
  // The package in memory becomes an attachment that reads back whole.
  EXPECT_EQ(storage.AttachZipBufferToNote(db_.handle(), note_.handle(), "book.zip"), 0);
  char* content = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(ReadAttachmentToMemory(note_.handle(), "book.zip", &content, &size, 0), 0);
  EXPECT_GT(size, 4u);
  EXPECT_EQ(std::string(content, 2), "PK");
  // ReadAttachmentToMemory hands over the buffer, which the caller releases with free.
  std::free(content);
  // A package written straight to a file has nothing to attach.
  zipstorage to_file(&session_);
  ASSERT_EQ(to_file.OpenZipForWriting(0, Path("f.zip").c_str()), 0);
  ASSERT_EQ(to_file.CloseZipWriter(), 0);
  // The status is 0 here too, so a caller cannot tell from it that no attachment was made.
  EXPECT_EQ(to_file.AttachZipBufferToNote(db_.handle(), note_.handle(), "book.zip"), 0);
}

}  // namespace
}  // namespace ziptest
