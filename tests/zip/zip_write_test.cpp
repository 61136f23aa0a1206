// Writing packages in memory and to files: what unzip and Python's zipfile
// read back, entries from disk files and base64, and the write failures.
#include <cstring>
#include <string>

#include "session/base64.h"
#include "tests/zip/zip_test_support.h"

namespace ziptest {
namespace {

// WriteBook and ExpectBook belong together: a change to an entry's order, size or seed in one has
// to be made in the other.
class ZipWrite : public ZipTest {
 protected:
  // A small book: "mimetype" stored first, a folder, deflated pages.
  void WriteBook(zipstorage& storage) {
    const Bytes mimetype = BytesOf("application/epub+zip");
    // The last argument stores the bytes without compression. The EPUB container format wants this
    // entry first and stored, so that the type can be read at a fixed place in the file.
    ASSERT_EQ(storage.AddDataToZip("mimetype", mimetype.data(), uint32_t(mimetype.size()), 1, 1, 1), 0);
    // The slash at the end makes this a folder entry; ExpectBook looks for the folder attribute on
    // it.
    ASSERT_EQ(storage.AddDataToZip("OEBPS/", "", 0, 1, 1, 0), 0);
    // One page written in three chunks.
    const Bytes page = SampleBytes(30000);
    // The two arguments after the length mark the first and the last chunk: 1, 0 opens the entry,
    // 0, 0 continues it and 0, 1 ends it. A call with 1, 1 writes a whole entry at once.
    ASSERT_EQ(storage.AddDataToZip("OEBPS/page1.xhtml", page.data(), 10000, 1, 0, 0), 0);
    ASSERT_EQ(storage.AddDataToZip("OEBPS/page1.xhtml", page.data() + 10000, 10000, 0, 0, 0), 0);
    ASSERT_EQ(storage.AddDataToZip("OEBPS/page1.xhtml", page.data() + 20000, 10000, 0, 1, 0), 0);
    const Bytes css = SampleBytes(700, 9);
    ASSERT_EQ(storage.AddDataToZip("OEBPS/style.css", css.data(), uint32_t(css.size()), 1, 1, 0), 0);
    // A length of zero is valid as long as the pointer is not null.
    ASSERT_EQ(storage.AddDataToZip("empty.txt", "", 0, 1, 1, 0), 0);
  }

  void ExpectBook(const std::string& zip_path) {
    // A second independent reader: -t checks the entries against their CRCs without extracting
    // them.
    const CommandResult test = RunCommand("unzip -t -qq " + Quoted(zip_path));
    EXPECT_EQ(test.exit_code, 0) << test.output;
    const std::vector<CheckedEntry> entries = PythonEntries(zip_path);
    // Must stop the function on failure, because the lines below index up to entry 4.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].name, "mimetype");
    EXPECT_EQ(entries[0].method, 0);
    EXPECT_EQ(entries[0].data, BytesOf("application/epub+zip"));
    EXPECT_EQ(entries[1].name, "OEBPS/");
    // 0x10 is the MS-DOS directory bit. It is expected in the internal attributes too, while the
    // page has no external attributes set.
    EXPECT_EQ(entries[1].external_attributes, 0x10u);
    EXPECT_EQ(entries[1].internal_attributes, 0x10u);
    EXPECT_EQ(entries[2].name, "OEBPS/page1.xhtml");
    EXPECT_EQ(entries[2].method, 8);
    EXPECT_EQ(entries[2].external_attributes, 0u);
    // Equal data also shows that the three chunks were joined in order into one entry.
    EXPECT_EQ(entries[2].data, SampleBytes(30000));
    EXPECT_EQ(entries[3].data, SampleBytes(700, 9));
    EXPECT_EQ(entries[4].name, "empty.txt");
    EXPECT_TRUE(entries[4].data.empty());
  }
};

TEST_F(ZipWrite, MemoryPackageReadsBackElsewhere) {
  zipstorage storage(&session_);
  ASSERT_EQ(storage.OpenZipForWriting(0, nullptr), 0);
  WriteBook(storage);
  ASSERT_EQ(storage.CloseZipWriter(), 0);
  EXPECT_EQ(storage.isFile, 0u);
  // Closing puts the cursor back at the start of the buffer.
  EXPECT_EQ(storage.cursor, storage.buffer);
  // The written list: one entry per name, in order, none holding data.
  EXPECT_EQ(EntryNames(storage.entries),
            (std::vector<std::string>{"mimetype", "OEBPS/", "OEBPS/page1.xhtml", "OEBPS/style.css",
                                      "empty.txt"}));
  // Sequence numbers start at 1 and follow the list, so the five entries have 1 to 5.
  uint16_t sequence = 1;
  for (const zipentry* e = storage.entries; e; e = e->next) {
    EXPECT_EQ(e->sequence, sequence++);
    EXPECT_EQ(e->flags, zipentry::kWritten);
    EXPECT_EQ(e->data, nullptr);
  }
  const std::string path = Path("book.epub");
  ASSERT_EQ(storage.WriteZipBufferToFile(path.c_str()), 0);
  EXPECT_EQ(ReadFile(path), BufferBytes(storage));
  ExpectBook(path);
}

TEST_F(ZipWrite, FilePackageReadsBackElsewhere) {
  const std::string path = Path("book-file.epub");
  zipstorage storage(&session_);
  ASSERT_EQ(storage.OpenZipForWriting(0, path.c_str()), 0);
  // A package going straight to its file has no memory buffer.
  EXPECT_EQ(storage.buffer, nullptr);
  WriteBook(storage);
  ASSERT_EQ(storage.CloseZipWriter(), 0);
  // Closing gives up the file handle but keeps this mark, so the storage can still be told from
  // one in memory.
  EXPECT_EQ(storage.isFile, 1u);
  EXPECT_EQ(storage.file, nullptr);
  ExpectBook(path);
  // Nothing more to write for a package written straight to its file.
  const std::string other = Path("other.epub");
  EXPECT_EQ(storage.WriteZipBufferToFile(other.c_str()), 0);
  EXPECT_FALSE(FileExists(other));
}

TEST_F(ZipWrite, AddingToAnExistingFile) {
  const std::string path = Path("grow.zip");
  {
    // The inner scope ends this storage before the file is opened again, so the second one can
    // know of "first.txt" from the disk alone.
    zipstorage storage(&session_);
    ASSERT_EQ(storage.OpenZipForWriting(0, path.c_str()), 0);
    ASSERT_EQ(storage.AddDataToZip("first.txt", "one", 3, 1, 1, 0), 0);
    ASSERT_EQ(storage.CloseZipWriter(), 0);
  }
  zipstorage storage(&session_);
  // The modes are those of minizip: 0 creates a new ZIP and 2 adds to one that exists.
  ASSERT_EQ(storage.OpenZipForWriting(2, path.c_str()), 0);
  ASSERT_EQ(storage.AddDataToZip("second.txt", "two", 3, 1, 1, 0), 0);
  ASSERT_EQ(storage.CloseZipWriter(), 0);
  const std::vector<CheckedEntry> entries = PythonEntries(path);
  ASSERT_EQ(entries.size(), 2u);
  // The old entry stays readable and comes before the new one in the directory.
  EXPECT_EQ(entries[0].data, BytesOf("one"));
  EXPECT_EQ(entries[1].data, BytesOf("two"));
}

TEST_F(ZipWrite, OpenFailures) {
  zipstorage storage(&session_);
  // Adding to a ZIP in memory: the buffer is new and empty.
  EXPECT_EQ(storage.OpenZipForWriting(2, nullptr), -1);
  EXPECT_EQ(storage.writer, nullptr);
  // Every later add fails with minizip's status, writing nothing.
  EXPECT_LT(storage.AddDataToZip("a.txt", "a", 1, 1, 1, 0), 0);
  EXPECT_EQ(storage.entries, nullptr);
  // Mode 2 needs a ZIP that is already there, while mode 0 creates the file but not the folders
  // above it.
  EXPECT_EQ(storage.OpenZipForWriting(2, Path("missing.zip").c_str()), -1);
  EXPECT_EQ(storage.OpenZipForWriting(0, Path("no/such/folder.zip").c_str()), -1);
}

TEST_F(ZipWrite, NullNameOrBytesWriteNothing) {
  zipstorage storage(&session_);
  ASSERT_EQ(storage.OpenZipForWriting(0, nullptr), 0);
  EXPECT_EQ(storage.AddDataToZip(nullptr, "x", 1, 1, 1, 0), -104);
  EXPECT_EQ(storage.AddDataToZip("x", nullptr, 1, 1, 1, 0), -104);
  // A refused call must not register the name, or the list would differ from the ZIP.
  EXPECT_EQ(storage.entries, nullptr);
  ASSERT_EQ(storage.CloseZipWriter(), 0);
}

// Names may come from documents: one that would leave the package's folder
// when extracted, or an empty one that names no file, is not written, and
// the package stays whole.
TEST_F(ZipWrite, NamesThatLeaveTheFolderAreRefused) {
  zipstorage storage(&session_);
  ASSERT_EQ(storage.OpenZipForWriting(0, nullptr), 0);
  // Both kinds of slash divide a name, and a leading slash or a drive letter is refused as well.
  // "OEBPS/../../../x.gif" goes one folder down and three up, so it would end two levels above the
  // package.
  for (const char* name : {"", "../x.gif", "OEBPS/../../../x.gif", "/etc/x", "\\x", "c:\\x", "a\\..\\..\\x", ".."}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(storage.AddDataToZip(name, "x", 1, 1, 1, 0), -102);
  }
  EXPECT_EQ(storage.entries, nullptr);
  // Two dots count as a step up only when they are a whole part of the name; inside a longer part
  // they are ordinary characters.
  for (const char* name : {"OEBPS/x..gif", "..x", "a/.../b"}) EXPECT_EQ(storage.AddDataToZip(name, "x", 1, 1, 1, 0), 0) << name;
  ASSERT_EQ(storage.CloseZipWriter(), 0);
}

// A package written straight into a file whose bytes cannot reach the disk
// is not reported as written.
TEST_F(ZipWrite, FilePackageOnAFullDiskFails) {
  zipstorage storage(&session_);
  // This Linux device can be opened, but writes to it fail as on a full disk, so the error shows
  // up later than the open.
  ASSERT_EQ(storage.OpenZipForWriting(0, "/dev/full"), 0);
  const Bytes page = SampleBytes(2000);
  // Stored rather than deflated, so all 2000 bytes have to be written. They may still sit in a
  // buffer when this returns, so the add itself may succeed.
  const int added = storage.AddDataToZip("page.xhtml", page.data(), uint32_t(page.size()), 1, 1, 1);
  const int closed = storage.CloseZipWriter();
  EXPECT_TRUE(added != 0 || closed != 0) << added << " " << closed;
  // Whatever the add returned, the close must report the failure, as it is the last call that can.
  EXPECT_NE(closed, 0);
}

// Names are unique in the list without regard to case; the ZIP keeps both.
TEST_F(ZipWrite, SameNameInAnotherCaseReusesTheEntry) {
  zipstorage storage(&session_);
  ASSERT_EQ(storage.OpenZipForWriting(0, nullptr), 0);
  ASSERT_EQ(storage.AddDataToZip("images/A.GIF", "1", 1, 1, 1, 0), 0);
  ASSERT_EQ(storage.AddDataToZip("b.txt", "2", 1, 1, 1, 0), 0);
  // The list search ignores case and finds the first entry, yet the bytes are still written as a
  // third ZIP entry.
  ASSERT_EQ(storage.AddDataToZip("Images/a.gif", "3", 1, 1, 1, 0), 0);
  ASSERT_EQ(storage.CloseZipWriter(), 0);
  // The first spelling and its place in the list are kept.
  EXPECT_EQ(EntryNames(storage.entries), (std::vector<std::string>{"images/A.GIF", "b.txt"}));
  EXPECT_EQ(storage.entries->sequence, 1);
  const std::string path = Path("twice.zip");
  ASSERT_EQ(storage.WriteZipBufferToFile(path.c_str()), 0);
  const std::vector<CheckedEntry> entries = PythonEntries(path);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2].name, "Images/a.gif");
}

TEST_F(ZipWrite, RegisteringWithBytesHoldsThem) {
  zipstorage storage(&session_);
  ASSERT_EQ(storage.RegisterZipEntry("a", "abc", 3), 0);
  ASSERT_NE(storage.entries, nullptr);
  EXPECT_EQ(storage.entries->flags, zipentry::kLoaded);
  // The length leaves out the zero byte that the text comparison on the next line relies on.
  EXPECT_EQ(storage.entries->length, 3u);
  EXPECT_STREQ(reinterpret_cast<const char*>(storage.entries->data), "abc");
  // Held data stays; registering without bytes marks it written.
  ASSERT_EQ(storage.RegisterZipEntry("A", "xyz", 3), 0);
  // "A" finds the entry "a", whose bytes are not replaced by the new ones.
  EXPECT_STREQ(reinterpret_cast<const char*>(zipentry::GetData(storage.entries)), "abc");
  ASSERT_EQ(storage.RegisterZipEntry("a", nullptr, 0), 0);
  // An exact comparison: the loaded flag must be gone, not just joined by the written one.
  EXPECT_EQ(storage.entries->flags, zipentry::kWritten);
  EXPECT_EQ(zipentry::GetData(nullptr), nullptr);
}

TEST_F(ZipWrite, EntryDataGrowsZeroFilled) {
  zipentry entry(&session_, "e");
  // GrowData takes the number of bytes to add and returns the new total: 4 at first, then 4 + 3 =
  // 7.
  EXPECT_EQ(entry.GrowData(4), 4u);
  EXPECT_EQ(entry.cursor, entry.data);
  std::memcpy(entry.data, "abcd", 4);
  EXPECT_EQ(entry.GrowData(3), 7u);
  EXPECT_EQ(std::memcmp(entry.data, "abcd\0\0\0", 7), 0);
  // The cursor stands at the first of the added bytes, so a caller can fill them from there:
  // offset 0 after the first call, 4 after the second.
  EXPECT_EQ(entry.cursor, entry.data + 4);
  entry.FreeData();
  EXPECT_EQ(entry.data, nullptr);
  EXPECT_EQ(entry.allocated, 0u);
}

TEST_F(ZipWrite, PathName) {
  zipstorage storage(&session_);
  // Empty and null names both leave the path unset, and it then reads back as null rather than as
  // empty text.
  EXPECT_EQ(storage.SetPathName(""), nullptr);
  EXPECT_EQ(storage.SetPathName(nullptr), nullptr);
  EXPECT_EQ(storage.GetPathName(), nullptr);
  EXPECT_STREQ(storage.SetPathName("a.zip"), "a.zip");
  // A later name replaces the earlier one.
  EXPECT_STREQ(storage.SetPathName("b.zip"), "b.zip");
  EXPECT_STREQ(storage.GetPathName(), "b.zip");
}

TEST_F(ZipWrite, DiskFiles) {
  zipstorage storage(&session_);
  ASSERT_EQ(storage.OpenZipForWriting(0, nullptr), 0);
  const std::string empty = Path("empty.bin");
  WriteFile(empty, {});
  // An empty disk file is an error here, although AddDataToZip accepts an entry of length zero.
  EXPECT_EQ(zipstorage::AddDiskFileToZip(&session_, &storage, "empty.bin", empty.c_str()), -1);
  EXPECT_EQ(zipstorage::AddDiskFileToZip(&session_, &storage, "none.bin", Path("none.bin").c_str()), -1);
  EXPECT_EQ(zipstorage::AddDiskFileToZip(&session_, &storage, "folder", data_dir().path().c_str()), -1);
  // The empty file, the missing file and the folder all fail before a name is registered.
  EXPECT_EQ(storage.entries, nullptr);
  // One byte past a chunk: chunks of 65,341 and 1 bytes, the second last;
  // the file is read through a buffer of its own, not the caller's texts.
  const Bytes big = SampleBytes(65342, 3);
  const std::string big_path = Path("big.bin");
  WriteFile(big_path, big);
  // A marker in the session's shared text area; it would be overwritten if the file were read
  // through there.
  std::strcpy(session_.ReturnArea, "kept");
  EXPECT_EQ(zipstorage::AddDiskFileToZip(&session_, &storage, "big.bin", big_path.c_str()), 0);
  EXPECT_STREQ(session_.ReturnArea, "kept");
  const Bytes small = BytesOf("small file");
  WriteFile(Path("small.txt"), small);
  EXPECT_EQ(zipstorage::AddDiskFileToZip(&session_, &storage, "small.txt", Path("small.txt").c_str()), 0);
  ASSERT_EQ(storage.CloseZipWriter(), 0);
  const std::string path = Path("files.zip");
  ASSERT_EQ(storage.WriteZipBufferToFile(path.c_str()), 0);
  const std::vector<CheckedEntry> entries = PythonEntries(path);
  // The three failed adds left nothing in the ZIP itself either.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].data, big);
  EXPECT_EQ(entries[0].method, 8);
  EXPECT_EQ(entries[1].data, small);
}

TEST_F(ZipWrite, Base64Text) {
  zipstorage storage(&session_);
  ASSERT_EQ(storage.OpenZipForWriting(0, nullptr), 0);
  // The line break inside the text is skipped. The other 16 characters give 10 bytes, as the two
  // padding signs take 2 from the 12.
  EXPECT_EQ(zipstorage::AddBase64ToZip(&session_, &storage, "icon.gif", "R0lGODlh\r\nAQABAA==", 1, 1, 0), 0);
  // Text whose bytes would not fit the return area is refused whole.
  const std::string too_long(kReturnAreaSize / 3 * 4 + 8, 'A');
  EXPECT_LT(zipstorage::AddBase64ToZip(&session_, &storage, "big.bin", too_long.c_str(), 1, 1, 0), 0);
  // The largest that fits is taken.
  const std::string fits(kReturnAreaSize / 3 * 4, 'B');
  EXPECT_EQ(zipstorage::AddBase64ToZip(&session_, &storage, "fits.bin", fits.c_str(), 1, 1, 0), 0);
  ASSERT_EQ(storage.CloseZipWriter(), 0);
  const std::string path = Path("base64.zip");
  ASSERT_EQ(storage.WriteZipBufferToFile(path.c_str()), 0);
  const std::vector<CheckedEntry> entries = PythonEntries(path);
  // The refused text must not leave a started entry behind, so just the other two are found.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].data, (Bytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}));
  EXPECT_EQ(entries[1].name, "fits.bin");
  // The integer division is intended: it rounds down to whole groups of three bytes, 99 for an
  // area of 100.
  EXPECT_EQ(entries[1].data.size(), size_t(kReturnAreaSize / 3 * 3));
}

TEST_F(ZipWrite, BufferToFileFailures) {
  zipstorage storage(&session_);
  // Nothing has been opened yet, so there is no buffer to write.
  EXPECT_EQ(storage.WriteZipBufferToFile(Path("x.zip").c_str()), 257);
  ASSERT_EQ(storage.OpenZipForWriting(0, nullptr), 0);
  ASSERT_EQ(storage.AddDataToZip("a", "a", 1, 1, 1, 0), 0);
  ASSERT_EQ(storage.CloseZipWriter(), 0);
  // The ZIP is complete from here on, so these failures come from the target and not from the
  // buffer.
  EXPECT_EQ(storage.WriteZipBufferToFile(nullptr), 257);
  EXPECT_EQ(storage.WriteZipBufferToFile(Path("no/folder/x.zip").c_str()), 257);
  // A device that takes nothing: the file cannot be written whole.
  if (FileExists("/dev/full")) {
    // The device is looked for first because not every platform has it, and the call might
    // otherwise try to create a plain file in /dev.
    EXPECT_EQ(storage.WriteZipBufferToFile("/dev/full"), 257);
  }
  EXPECT_EQ(storage.AttachZipBufferToNote(0, 0, nullptr), 257);
}

}  // namespace
}  // namespace ziptest
