// File attachments of a note: look-ups by name, content read and written
// through one store with the platform's own attachments, copies under free
// names, removal and the MIME listing.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "platform/attach.h"
#include "platform/charset.h"
#include "platform/item.h"
#include "platform/note.h"
#include "platform/object.h"
#include "richtext/model/rtbackend.h"
#include "format/statuses.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::CheckStatus;

// The same size and seed give the same bytes, so a test can rebuild the expected content later
// instead of keeping it. The reopened target in ContentRoundTripsByteForByte is checked that way.
std::string RandomBytes(size_t n, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(n, '\0');
  for (char& b : bytes) b = char(random() & 0xFF);
  return bytes;
}

// The content through the platform's own extraction.
[[nodiscard]] plat::STATUS Collect(void* context, const void* data, uint32_t length) {
  // The context is the string that Extracted passes in. Appending, not assigning, keeps the result
  // right however many pieces the extraction delivers, and the explicit length keeps zero bytes
  // inside the content.
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), length);
  return 0;
}
std::string Extracted(plat::NOTEHANDLE note, const char* name) {
  plat::AttachmentInfo info{};
  // EXPECT is used because gtest's ASSERT macros need a function returning void. After a failed
  // find the code therefore goes on with the zeroed info.
  EXPECT_EQ(plat::AttachmentFind(note, name, &info), 0) << name;
  std::string bytes;
  EXPECT_EQ(plat::AttachmentExtract(note, info.item, Collect, &bytes), 0) << name;
  return bytes;
}

// Reads through the library, where Extracted goes through the platform; comparing both with the
// same bytes is what ties the two sides together. A failed read and an empty attachment both
// return an empty string, so the EXPECT inside is what tells them apart.
std::string ReadBack(plat::NOTEHANDLE note, const char* name) {
  char* buffer = nullptr;
  uint32_t size = 0;
  // The last argument 0 leaves the attachment on the note; ReadCanRemoveTheItem passes 1 to take
  // it off.
  EXPECT_EQ(ReadAttachmentToMemory(note, name, &buffer, &size, 0), 0) << name;
  // Built from pointer and size, because the content may hold zero bytes. The null check covers a
  // read that gave no buffer, and freeing a null pointer does nothing.
  std::string bytes = buffer ? std::string(buffer, size) : std::string();
  std::free(buffer);
  return bytes;
}

std::vector<std::string> Names(plat::NOTEHANDLE note) {
  std::vector<std::string> names;
  // A note without attachments answers not-found; the empty list says it.
  (void)ScanAttachments(note, [&](const AttachmentEntry& entry) {
    names.push_back(entry.name);
    // Returning false lets the scan go on to the next attachment, so the names come out in the
    // order of the walk.
    return false;
  });
  return names;
}

// Gives each test a new database with two stored notes, both open: source_, where most attachments
// are put, and target_, which receives copies. gtest builds a new fixture object for each test, so
// attachments don't carry over from one test to another.
class Attachments : public testsupport::DataDirTest {
 protected:
  void SetUp() override {
    db_ = std::make_unique<testsupport::TestDatabase>();
    source_id_ = db_->AddDocument({testsupport::TextItem("Subject", "source")});
    target_id_ = db_->AddDocument({testsupport::TextItem("Subject", "target")});
    CheckStatus(plat::NoteOpen(db(), source_id_, 0, &source_), "open source");
    CheckStatus(plat::NoteOpen(db(), target_id_, 0, &target_), "open target");
  }
  // The notes were opened from the database, so they are closed before it is released. A test that
  // closes a note itself must put the new handle back into the same member, or this would close a
  // stale one.
  void TearDown() override {
    plat::NoteClose(source_);
    plat::NoteClose(target_);
    db_.reset();
  }
  plat::DBHANDLE db() const { return db_->handle(); }
  // A failed ASSERT here leaves this helper but not the calling test, which runs on without the
  // attachment. The default content serves tests that look at names alone; passing "" makes an
  // empty attachment, which the listing treats differently.
  void Attach(plat::NOTEHANDLE note, const std::string& name, const std::string& bytes = "x") {
    ASSERT_EQ(AttachBufferAsFile(db(), note, name.c_str(), bytes.data(), uint32_t(bytes.size())), 0) << name;
  }

  std::unique_ptr<testsupport::TestDatabase> db_;
  // The IDs outlive the handles, so a test can close a note and open the stored one again.
  plat::NOTEID source_id_ = 0, target_id_ = 0;
  plat::NOTEHANDLE source_ = 0, target_ = 0;
};

TEST_F(Attachments, NoteWithoutAttachments) {
  char stored[256] = "";
  char none[256] = "";
  // Starts as a non-null dummy so that the null check after the failed read proves the call
  // cleared it. It must not be dereferenced or freed.
  char* buffer = reinterpret_cast<char*>(1);
  mime_file_image* list = nullptr;
  EXPECT_EQ(FindAttachmentByName(source_, "a.txt", 0, stored), kStatusNotFound);
  // An empty name is refused as bad input, which is distinct from a name that isn't there.
  EXPECT_EQ(FindAttachmentByName(source_, "", 0, stored), kStatusBadInput);
  EXPECT_EQ(AttachmentExists(source_, none, 1, 0), 0);
  EXPECT_EQ(RemoveAttachmentByName(source_, none, 1), 0);
  EXPECT_EQ(ReadAttachmentToMemory(source_, "a.txt", &buffer, nullptr, 0), kStatusNotFound);
  EXPECT_EQ(buffer, nullptr);
  // Unlike the look-ups by name, listing a note without attachments succeeds and gives a null
  // list.
  EXPECT_EQ(ListFileAttachments(nullptr, source_, 0, &list, 0), 0);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(CopyAttachmentToNote(db(), source_, target_, "a.txt", stored), kStatusBadArgument);
}

TEST_F(Attachments, NamesMatchWholeAndWithoutCase) {
  Attach(source_, "Report.PDF");
  Attach(source_, "report.pdf.bak");
  char stored[256] = "";
  EXPECT_EQ(FindAttachmentByName(source_, "report.pdf", 0, stored), 0);
  EXPECT_STREQ(stored, "Report.PDF");
  // The length limits how much of the name counts: 14 covers "report.pdf.bak" and leaves out
  // "-not". A length of 0, as in the other look-ups, takes the string up to its terminator.
  EXPECT_EQ(FindAttachmentByName(source_, "report.pdf.bak-not", 14, stored), 0);
  EXPECT_STREQ(stored, "report.pdf.bak");
  EXPECT_EQ(FindAttachmentByName(source_, "report", 0, stored), kStatusNotFound);
  char wanted[256] = "REPORT.pdf";
  EXPECT_EQ(AttachmentExists(source_, wanted, 0, 1), 1);
  char first[256] = "";
  // With the third argument 1 the name isn't looked up but filled in: the buffer receives the
  // first attachment's stored name, in its own case.
  EXPECT_EQ(AttachmentExists(source_, first, 1, 0), 1);
  EXPECT_STREQ(first, "Report.PDF");
}

// Bytes written by AttachBufferAsFile read back through the platform, and
// bytes of the platform's own attachments read back here: one store.
TEST_F(Attachments, ContentRoundTripsByteForByte) {
  // Covers empty content, a single byte, a power of two, and a size that leaves a remainder
  // against it: 100001 is 6 times 16384 plus 1697.
  const size_t sizes[] = {0, 1, 16384, 100001};
  for (size_t size : sizes) {
    const std::string bytes = RandomBytes(size, unsigned(size));
    const std::string name = "file" + std::to_string(size) + ".bin";
    Attach(source_, name, bytes);
    EXPECT_EQ(Extracted(source_, name.c_str()), bytes) << size;
    EXPECT_EQ(ReadBack(source_, name.c_str()), bytes) << size;
    char copied[2048] = "";
    ASSERT_EQ(CopyAttachmentToNote(db(), source_, target_, name.c_str(), copied), 0) << size;
    // Each pass uses a name not yet on the target, so the copy keeps it unchanged.
    EXPECT_EQ(copied, name);
    EXPECT_EQ(ReadBack(target_, name.c_str()), bytes) << size;
    uint32_t stored = 0, file = 0;
    // The last argument picks the size: 1 for the bytes held in the object, 0 for the file size in
    // the descriptor. They agree here because the content isn't compressed;
    // CopyMovesStoredBytesOfCompressedContent shows them differ.
    EXPECT_EQ(GetAttachmentSize(db(), target_, name.c_str(), &stored, 1), 0);
    EXPECT_EQ(GetAttachmentSize(db(), target_, name.c_str(), &file, 0), 0);
    EXPECT_EQ(stored, size);
    EXPECT_EQ(file, size);
  }
  const std::string platform_bytes = RandomBytes(5000, 7);
  ASSERT_EQ(plat::AttachBytes(source_, platform_bytes.data(), 5000, "own.bin", 0), 0);
  EXPECT_EQ(ReadBack(source_, "own.bin"), platform_bytes);
  // The copies survive storing and reopening the target.
  plat::NoteClose(target_);
  // This test makes no NoteUpdate call on the target, so finding the file after reopening shows
  // the copies were stored without one.
  CheckStatus(plat::NoteOpen(db(), target_id_, 0, &target_), "reopen target");
  EXPECT_EQ(ReadBack(target_, "file100001.bin"), RandomBytes(100001, 100001));
}

// The platform's attachments and the library's are one store: a file the
// platform attaches reads back through the library, after storing too.
TEST_F(Attachments, PlatformAttachedFilesReadBackThroughTheLibrary) {
  const std::string bytes = RandomBytes(70000, 11);
  const std::string path = data_dir().File("platform.bin");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the platform opens it by path.
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
  ASSERT_EQ(plat::AttachFile(source_, path.c_str(), "Platform.bin", 0), 0);
  EXPECT_EQ(ReadBack(source_, "platform.bin"), bytes);
  ASSERT_EQ(plat::NoteUpdate(source_, 0), 0);
  plat::NoteClose(source_);
  CheckStatus(plat::NoteOpen(db(), source_id_, 0, &source_), "reopen source");
  EXPECT_EQ(ReadBack(source_, "Platform.bin"), bytes);
}

TEST_F(Attachments, ReadCanRemoveTheItem) {
  Attach(source_, "gone.txt", "abc");
  char* buffer = nullptr;
  uint32_t size = 0;
  // With the last argument 1 the content is returned and the attachment is then gone from the
  // note. The caller still owns the buffer and frees it.
  ASSERT_EQ(ReadAttachmentToMemory(source_, "gone.txt", &buffer, &size, 1), 0);
  EXPECT_EQ(std::string(buffer, size), "abc");
  // The buffer holds one byte more than the reported size, a terminator, so text content can be
  // used as a C string.
  EXPECT_EQ(buffer[size], '\0');
  std::free(buffer);
  // The buffer for the found name is optional; null asks just for the status.
  EXPECT_EQ(FindAttachmentByName(source_, "gone.txt", 0, nullptr), kStatusNotFound);
}

TEST_F(Attachments, CopiesTakeFreeNames) {
  struct Row {
    std::vector<std::string> on_target;
    std::string name;
    std::string expected;
  };
  // Numbering starts at 2 and goes before the extension: with report.pdf and report_2.pdf taken,
  // the copy becomes report_3.pdf. The long name gets the short stem "att" and a number without
  // underscore, and a name without extension gets the number at its end.
  const std::vector<Row> rows = {
      {{}, "report.pdf", "report.pdf"},
      {{"report.pdf", "report_2.pdf"}, "report.pdf", "report_3.pdf"},
      {{"a-very-long-attachment-name.pdf"}, "a-very-long-attachment-name.pdf", "att2.pdf"},
      {{"notes"}, "notes", "notes_2"},
  };
  for (const Row& row : rows) {
    // Each row works on its own pair of notes, since names left by an earlier row would change
    // which name is free.
    plat::NOTEHANDLE source = 0, target = 0;
    CheckStatus(plat::NoteCreate(db(), &source), "source");
    CheckStatus(plat::NoteCreate(db(), &target), "target");
    ASSERT_EQ(AttachBufferAsFile(db(), source, row.name.c_str(), "data", 4), 0);
    for (const std::string& name : row.on_target) ASSERT_EQ(AttachBufferAsFile(db(), target, name.c_str(), "x", 1), 0);
    char copied[2048] = "";
    ASSERT_EQ(CopyAttachmentToNote(db(), source, target, row.name.c_str(), copied), 0) << row.name;
    EXPECT_EQ(copied, row.expected);
    EXPECT_EQ(ReadBack(target, row.expected.c_str()), "data");
    // Both times start non-zero, so the combined check for zero further down proves that the call
    // overwrote all four words.
    plat::TIMEDATE created{{1, 1}}, modified{{1, 1}};
    uint32_t size = 0;
    EXPECT_EQ(GetAttachmentInfo(target, row.expected.c_str(), &created, &modified, &size), kStatusNotFound);
    EXPECT_EQ(created.Innards[0] | created.Innards[1] | modified.Innards[0] | modified.Innards[1], 0u);
    EXPECT_EQ(size, 4u);
    plat::NoteClose(source);
    plat::NoteClose(target);
  }
}

// Past 999 numbered names the copy still finds a free one.
TEST_F(Attachments, CopyNeverReusesATakenName) {
  Attach(source_, "n.txt", "new");
  Attach(target_, "n.txt");
  // Together with n.txt this takes n_2.txt to n_999.txt, so the first free name needs a fourth
  // digit.
  for (int n = 2; n <= 999; ++n) {
    const std::string name = "n_" + std::to_string(n) + ".txt";
    ASSERT_EQ(plat::AttachBytes(target_, "x", 1, name.c_str(), 0), 0);
  }
  char copied[2048] = "";
  ASSERT_EQ(CopyAttachmentToNote(db(), source_, target_, "n.txt", copied), 0);
  EXPECT_STREQ(copied, "n_1000.txt");
  EXPECT_EQ(ReadBack(target_, "n_1000.txt"), "new");
}

// A compressed attachment stores fewer bytes than its file size: the copy
// moves the stored bytes and keeps the descriptor's size and compression.
TEST_F(Attachments, CopyMovesStoredBytesOfCompressedContent) {
  uint32_t object_id = 0;
  // The object is allocated and written by hand at 3 bytes, while the descriptor will state a file
  // size of 10.
  ASSERT_EQ(plat::ObjectAllocate(db(), 3, 1, 0, &object_id), 0);
  ASSERT_EQ(plat::ObjectWrite(db(), object_id, 0, "zzz", 3), 0);
  plat::FILEOBJECT descriptor{};
  descriptor.Header.RRV = object_id;
  descriptor.FileNameLength = 5;
  descriptor.CompressionType = 2;
  descriptor.FileSize = 10;
  // The item value is the descriptor followed directly by the name, without terminator;
  // FileNameLength, 5 for "z.txt", says where the name ends.
  std::string value(reinterpret_cast<const char*>(&descriptor), sizeof descriptor);
  value += "z.txt";
  ASSERT_EQ(plat::ItemAppend(source_, 7, "$FILE", 5, plat::TYPE_OBJECT, value.data(), uint32_t(value.size())), 0);
  // The read returns the stored bytes as they are and does not expand them.
  EXPECT_EQ(ReadBack(source_, "z.txt"), "zzz");
  char copied[2048] = "";
  ASSERT_EQ(CopyAttachmentToNote(db(), source_, target_, "z.txt", copied), 0);
  uint16_t compression = 0;
  uint32_t file_size = 0, stored_size = 0;
  EXPECT_EQ(GetAttachmentCompression(db(), target_, "z.txt", &compression), 0);
  EXPECT_EQ(GetAttachmentSize(db(), target_, "z.txt", &file_size, 0), 0);
  EXPECT_EQ(GetAttachmentSize(db(), target_, "z.txt", &stored_size, 1), 0);
  EXPECT_EQ(compression, 2);
  EXPECT_EQ(file_size, 10u);
  EXPECT_EQ(stored_size, 3u);
}

// Content read into memory is what the attachment's object holds, so a
// descriptor that states a larger file size (damaged, up to the largest),
// compressed or not, gives those bytes and no block of that size.
TEST_F(Attachments, ContentReadIsBoundedByTheObject) {
  // For uncompressed content the smaller of the stated and the held size wins: 10 against 3 gives
  // "zzz", 2 against 3 gives "zz". The compressed rows give the object's 3 bytes whatever the file
  // size says.
  const struct {
    const char* name;
    uint16_t compression;
    uint32_t file_size;
    std::string expected;
  } cases[] = {
      {"huge.txt", 0, 0xFFFFFFF0u, "zzz"},
      {"more.txt", 0, 10, "zzz"},
      {"less.txt", 0, 2, "zz"},
      {"packed.txt", 2, 10, "zzz"},
      {"huge_packed.txt", 1, 0xFFFFFFF0u, "zzz"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    uint32_t object_id = 0;
    ASSERT_EQ(plat::ObjectAllocate(db(), 3, 1, 0, &object_id), 0);
    ASSERT_EQ(plat::ObjectWrite(db(), object_id, 0, "zzz", 3), 0);
    plat::FILEOBJECT descriptor{};
    descriptor.Header.RRV = object_id;
    // The length must match the name appended below, or the look-up by row.name would not find the
    // attachment.
    descriptor.FileNameLength = uint16_t(std::strlen(row.name));
    descriptor.CompressionType = row.compression;
    descriptor.FileSize = row.file_size;
    std::string value(reinterpret_cast<const char*>(&descriptor), sizeof descriptor);
    value += row.name;
    ASSERT_EQ(plat::ItemAppend(source_, 7, "$FILE", 5, plat::TYPE_OBJECT, value.data(), uint32_t(value.size())), 0);
    EXPECT_EQ(ReadBack(source_, row.name), row.expected);
  }
}

TEST_F(Attachments, InfoReportsTheLastMatchAndLookupsTheFirst) {
  Attach(source_, "twin.txt", "1");
  Attach(source_, "twin.txt", "22");
  uint32_t size = 0;
  EXPECT_EQ(GetAttachmentInfo(source_, "twin.txt", nullptr, nullptr, &size), kStatusNotFound);
  // Two attachments share the name. The info walk ends with the later one, whose content "22" has
  // 2 bytes, while the size look-up stops at the first, with 1.
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(GetAttachmentSize(db(), source_, "twin.txt", &size, 0), 0);
  EXPECT_EQ(size, 1u);
  EXPECT_EQ(GetAttachmentInfo(source_, "twin.txt", nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(GetAttachmentSize(db(), source_, "missing", &size, 0), kStatusNotFound);
  // Without a place for the result the call succeeds, even for a missing name.
  EXPECT_EQ(GetAttachmentSize(db(), source_, "missing", nullptr, 0), 0);
}

// The attachment of the very name asked is removed, though another of the
// same stem and extension comes first; without it the first of those goes.
TEST_F(Attachments, RemoveTheExactNameFirstThenByStemAndExtension) {
  Attach(source_, "other.gif");
  Attach(source_, "image_3.GIF");
  Attach(source_, "image.gif");
  Attach(source_, "readme");
  char name[256] = "IMAGE.gif";
  // Case is ignored, so "IMAGE.gif" takes image.gif and leaves image_3.GIF, which stands before
  // it.
  EXPECT_EQ(RemoveAttachmentByName(source_, name, 0), 1);
  EXPECT_EQ(Names(source_), (std::vector<std::string>{"other.gif", "image_3.GIF", "readme"}));
  char again[256] = "image.gif";
  // No exact match is left now, so the number suffix is ignored and image_3.GIF goes for
  // "image.gif".
  EXPECT_EQ(RemoveAttachmentByName(source_, again, 0), 1);
  EXPECT_EQ(Names(source_), (std::vector<std::string>{"other.gif", "readme"}));
  char plain[256] = "README";
  EXPECT_EQ(RemoveAttachmentByName(source_, plain, 0), 1);
  char first[256] = "";
  // With the last argument 1 the first attachment is removed whatever its name, and that name is
  // written to the buffer.
  EXPECT_EQ(RemoveAttachmentByName(source_, first, 1), 1);
  EXPECT_STREQ(first, "other.gif");
  char missing[256] = "nothing.doc";
  EXPECT_EQ(RemoveAttachmentByName(source_, missing, 0), 0);
  EXPECT_TRUE(Names(source_).empty());
}

// A stored name copied into a buffer of a set size is cut between two
// characters, never inside one: the found name, the first name taken, and
// the name a copy gets.
TEST_F(Attachments, NamesCopiedIntoBuffersAreCutBetweenCharacters) {
  const std::string wide = plat::Utf8ToLmbcs("\xE4\xB8\xAD");
  ASSERT_EQ(wide.size(), 3u);
  // A 256-byte buffer holds 255 bytes and the terminator. After 254 letters one byte is left, too
  // few for the 3-byte character, so the whole character is dropped.
  const std::string name = std::string(254, 'a') + wide + ".txt";
  Attach(source_, name);
  char found[256] = "";
  ASSERT_EQ(FindAttachmentByName(source_, name.c_str(), 0, found), 0);
  EXPECT_EQ(std::string(found), std::string(254, 'a'));
  // The same edge for the 2048-byte buffer: after 2045 letters two bytes are left before the
  // terminator, again too few for three.
  const std::string copied = std::string(2045, 'c') + wide + ".bin";
  Attach(source_, copied);
  // Filled with 'x' so that no zero byte is there by chance; the terminator has to come from the
  // copy.
  std::vector<char> new_name(2048, 'x');
  ASSERT_EQ(CopyAttachmentToNote(db(), source_, target_, copied.c_str(), new_name.data()), 0);
  EXPECT_EQ(std::string(new_name.data()), std::string(2045, 'c'));
  char first[256] = "";
  EXPECT_EQ(RemoveAttachmentByName(source_, first, 1), 1);
  EXPECT_EQ(std::string(first), std::string(254, 'a'));
}

TEST_F(Attachments, ListingForMime) {
  // MIME0001.HTM and mime.htm are left out of the listing, while mime.html stays in it.
  for (const char* name : {"MIME0001.HTM", "mime.htm", "mime.html", "photo.001.jpg", "photo.01.jpg", "a.b"})
    Attach(source_, name);
  // Both are empty, but just the one with a numeric extension is dropped, and the listing also
  // removes it from the note, as the look-up after the loop shows. The empty readme is kept.
  Attach(source_, "data.001", "");
  Attach(source_, "readme", "");
  for (int numbering : {0, 1}) {
    mime_file_image* list = nullptr;
    ASSERT_EQ(ListFileAttachments(nullptr, source_, 0, &list, numbering), 0);
    std::vector<std::string> stored, cleaned;
    for (mime_file_image* node = list; node;) {
      stored.push_back(node->second_name);
      cleaned.push_back(node->name);
      EXPECT_STREQ(node->fourth_name, node->second_name);
      // The caller owns the list and frees it node by node, so the link is read before its node is
      // released.
      mime_file_image* next = node->next;
      std::free(node);
      node = next;
    }
    EXPECT_EQ(stored, (std::vector<std::string>{"mime.html", "photo.001.jpg", "photo.01.jpg", "a.b", "readme"}));
    if (numbering) {
      // With numbering on, a three-digit part before the extension is dropped, so photo.001.jpg
      // becomes photo.jpg; the two digits of photo.01.jpg stay. With numbering off the cleaned
      // names are empty.
      EXPECT_EQ(cleaned, (std::vector<std::string>{"mime.html", "photo.jpg", "photo.01.jpg", "a.b", "readme"}));
    } else {
      EXPECT_EQ(cleaned, std::vector<std::string>(5, ""));
    }
  }
  EXPECT_EQ(FindAttachmentByName(source_, "data.001", 0, nullptr), kStatusNotFound);
  EXPECT_EQ(ListFileAttachments(nullptr, source_, 0, nullptr, 0), kStatusBadInput);
}

TEST_F(Attachments, FurtherWalks) {
  Attach(source_, "mime.htm");
  Attach(source_, "unchecked.gif");
  // Neither mime.htm nor unchecked.gif counts as an own attachment; adding x.001 turns the answer
  // to 1.
  EXPECT_EQ(HasOwnAttachments(source_), 0);
  Attach(source_, "x.001", "");
  EXPECT_EQ(HasOwnAttachments(source_), 1);
  EXPECT_EQ(DescribeAttachments(source_), 0);
  EXPECT_EQ(RemoveEmptyNumberedAttachments(source_), 0);
  EXPECT_EQ(Names(source_), (std::vector<std::string>{"mime.htm", "unchecked.gif"}));
}

// Items named "$FILE" whose values are cut short or of another type are
// skipped; nothing reads past a value.
TEST_F(Attachments, DamagedItemsAreSkipped) {
  // The fixed seed makes the hundred rounds repeat exactly, so a failing one can be reproduced.
  std::mt19937 random(38);
  for (int round = 0; round < 100; ++round) {
    plat::NOTEHANDLE note = 0;
    CheckStatus(plat::NoteCreate(db(), &note), "note");
    plat::FILEOBJECT descriptor{};
    // The stated name length goes up to 39, but at most 29 bytes follow the descriptor, so it
    // often points past the end of the value.
    descriptor.FileNameLength = uint16_t(random() % 40);
    descriptor.FileSize = random() % 100;
    descriptor.Header.RRV = random();
    std::string value(reinterpret_cast<const char*>(&descriptor), sizeof descriptor);
    value += RandomBytes(random() % 30, round);
    // Cuts the value anywhere from nothing to its full length, so even the descriptor may be
    // incomplete. Adding 1 makes the full length possible.
    value.resize(random() % (value.size() + 1));
    const uint16_t type = random() % 4 ? plat::TYPE_OBJECT : plat::TYPE_TEXT;
    ASSERT_EQ(plat::ItemAppend(note, 7, "$FILE", 5, type, value.data(), uint32_t(value.size())), 0);
    // Attached after the damaged item, so the walk has to get past that one to find it.
    Attach(note, "ok.txt", "fine");
    EXPECT_EQ(ReadBack(note, "ok.txt"), "fine");
    mime_file_image* list = nullptr;
    EXPECT_EQ(ListFileAttachments(nullptr, note, 0, &list, 1), 0);
    while (list) {
      mime_file_image* next = list->next;
      std::free(list);
      list = next;
    }
    char name[256] = "";
    // The result isn't checked, because a damaged item may still be whole enough to come first.
    // Whatever name is filled in is then read, and the read may fail as well.
    AttachmentExists(note, name, 1, 0);
    char* buffer = nullptr;
    if (ReadAttachmentToMemory(note, name, &buffer, nullptr, 0) == 0) std::free(buffer);
    plat::NoteClose(note);
  }
}

}  // namespace
