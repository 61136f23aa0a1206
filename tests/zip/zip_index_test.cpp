// Names looked up through the package's kept indexes: names that differ in
// case only, a package read, written anew and read again through the same
// storage, and entries registered twice under one name.
#include "tests/zip/zip_test_support.h"

namespace ziptest {
namespace {

class ZipIndexTest : public ZipTest {
 protected:
  static std::string DataOf(const zipentry* entry) {
    const auto* data = static_cast<const char*>(zipentry::GetData(entry));
    return data ? std::string(data, entry->length) : std::string();
  }
  Bytes PythonZip(const std::vector<EntrySpec>& entries) {
    const std::string path = Path("python.zip");
    PythonWriteZip(path, entries, data_dir().path());
    return ReadFile(path);
  }
  // Opens the bytes for reading and stores the directory as the entry list.
  static void Open(zipstorage& storage, const Bytes& bytes) {
    ASSERT_EQ(storage.SetZipBuffer(bytes.data(), uint32_t(bytes.size())), 0);
    ASSERT_EQ(storage.OpenZipForReading(), 0);
    storage.entries = storage.ReadZipDirectory();
  }
};

// Of two files whose names differ in case only, a name of either case
// loads the one the directory lists first.
TEST_F(ZipIndexTest, NamesOfTwoCasesLoadTheFirstListed) {
  const Bytes bytes = PythonZip({{"Page.txt", true, BytesOf("first")}, {"page.TXT", true, BytesOf("second")}});
  zipstorage storage(&session_);
  Open(storage, bytes);
  ASSERT_EQ(EntryNames(storage.entries), (std::vector<std::string>{"Page.txt", "page.TXT"}));
  for (zipentry* entry = storage.entries; entry; entry = entry->next) {
    ASSERT_EQ(storage.LoadZipEntry(entry, 1), 0) << entry->name;
    EXPECT_EQ(DataOf(entry), "first") << entry->name;
  }
  zipentry missing(&session_, "PAGE.TX");
  EXPECT_EQ(storage.LoadZipEntry(&missing, 1), 2);
  ASSERT_EQ(storage.CloseZipReader(), 0);
}

// The same storage reads one package, then another written in its buffer:
// the second one's entries are found where that package has them.
TEST_F(ZipIndexTest, PackageWrittenThenReadAgain) {
  zipstorage storage(&session_);
  Open(storage, OwnZip(&session_, {{"a.txt", false, BytesOf("old a")}, {"b.txt", false, BytesOf("old b")}}));
  zipentry probe(&session_, "b.txt");
  ASSERT_EQ(storage.LoadZipEntry(&probe, 1), 0);
  EXPECT_EQ(DataOf(&probe), "old b");
  ASSERT_EQ(storage.CloseZipReader(), 0);

  ASSERT_EQ(storage.OpenZipForWriting(0, nullptr), 0);
  for (const char* name : {"c.txt", "b.txt"})
    ASSERT_EQ(storage.AddDataToZip(name, "new", 3, 1, 1, 0), 0);
  ASSERT_EQ(storage.CloseZipWriter(), 0);
  ASSERT_EQ(storage.OpenZipForReading(), 0);
  ASSERT_EQ(storage.LoadZipEntry(&probe, 1), 0);
  EXPECT_EQ(DataOf(&probe), "new");
  zipentry gone(&session_, "a.txt");
  EXPECT_EQ(storage.LoadZipEntry(&gone, 1), 2);
  ASSERT_EQ(storage.CloseZipReader(), 0);
}

// Registering a name again, in any case, keeps one entry, also after the
// entry list was replaced by a listed directory.
TEST_F(ZipIndexTest, RegisteringANameTwiceKeepsOneEntry) {
  zipstorage storage(&session_);
  ASSERT_EQ(storage.RegisterZipEntry("Images/A.gif", nullptr, 0), 0);
  ASSERT_EQ(storage.RegisterZipEntry("b.txt", nullptr, 0), 0);
  ASSERT_EQ(storage.RegisterZipEntry("images/a.GIF", "gif", 3), 0);
  EXPECT_EQ(EntryNames(storage.entries), (std::vector<std::string>{"Images/A.gif", "b.txt"}));
  EXPECT_EQ(DataOf(storage.entries), "gif");
  EXPECT_EQ(storage.entries->next->sequence, 2);

  zipstorage listed(&session_);
  Open(listed, OwnZip(&session_, {{"x.txt", false, BytesOf("x")}}));
  ASSERT_EQ(listed.RegisterZipEntry("X.TXT", nullptr, 0), 0);
  ASSERT_EQ(listed.RegisterZipEntry("y.txt", nullptr, 0), 0);
  EXPECT_EQ(EntryNames(listed.entries), (std::vector<std::string>{"x.txt", "y.txt"}));
  EXPECT_EQ(listed.entries->flags, zipentry::kWritten);
  ASSERT_EQ(listed.CloseZipReader(), 0);
}

}  // namespace
}  // namespace ziptest
