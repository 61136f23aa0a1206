// Reading packages written elsewhere (Python's zipfile, Info-ZIP zip), and by
// this library: the directory, entries' data, the look-up by relative path,
// the file's times, extraction to a folder and copies around "content.xml".
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <ctime>
#include <map>

#include "platform/timedate.h"
#include "tests/support/file_size_limit.h"
#include "tests/zip/zip_test_support.h"
#include "zip/zip_files.h"

namespace ziptest {
namespace {

class ZipRead : public ZipTest {
 protected:
  // Loads the file, opens it and stores its directory as the entry list.
  void Open(zipstorage& storage, const std::string& path) {
    ASSERT_EQ(storage.LoadDiskFile(path.c_str()), 0);
    ASSERT_EQ(storage.OpenZipForReading(), 0);
    storage.entries = storage.ReadZipDirectory();
  }

  // Every entry of the list loaded, by name.
  std::map<std::string, Bytes> LoadAll(zipstorage& storage) {
    std::map<std::string, Bytes> loaded;
    for (zipentry* e = storage.entries; e; e = e->next) {
      EXPECT_EQ(storage.LoadZipEntry(e, 1), 0) << e->name;
      EXPECT_EQ(e->flags, zipentry::kListed | zipentry::kLoaded) << e->name;
      const auto* data = static_cast<const uint8_t*>(zipentry::GetData(e));
      loaded[e->name] = data ? Bytes(data, data + e->length) : Bytes();
    }
    return loaded;
  }

  std::vector<EntrySpec> Sample() {
    return {{"mimetype", true, BytesOf("application/epub+zip")},
            {"images/A.GIF", false, SampleBytes(5000, 4)},
            {"text/chapter.xhtml", false, SampleBytes(120000, 5)},
            {"text/", true, {}},
            {"stored.bin", true, SampleBytes(3000, 6)},
            {"empty.txt", false, {}}};
  }
};

TEST_F(ZipRead, PackageWrittenByPython) {
  const std::string path = Path("python.zip");
  const std::vector<EntrySpec> sample = Sample();
  PythonWriteZip(path, sample, data_dir().path());
  zipstorage storage(&session_);
  Open(storage, path);
  EXPECT_STREQ(storage.GetPathName(), path.c_str());
  std::vector<std::string> names;
  for (const EntrySpec& e : sample) names.push_back(e.name);
  EXPECT_EQ(EntryNames(storage.entries), names);
  for (const zipentry* e = storage.entries; e; e = e->next) {
    EXPECT_EQ(e->flags, zipentry::kListed);
    EXPECT_EQ(e->sequence, 0);
  }
  const std::map<std::string, Bytes> loaded = LoadAll(storage);
  for (const EntrySpec& e : sample) EXPECT_EQ(loaded.at(e.name), e.data) << e.name;
  // An empty entry loads without data.
  zipentry* empty = storage.entries;
  while (std::strcmp(empty->name, "empty.txt") != 0) empty = empty->next;
  EXPECT_EQ(empty->data, nullptr);
  EXPECT_TRUE(empty->flags & zipentry::kLoaded);
  EXPECT_EQ(storage.CloseZipReader(), 0);
}

// Info-ZIP's entries carry extra fields (times, owners) that the directory
// reader skips by seeking from the current position.
TEST_F(ZipRead, PackageWrittenByInfoZip) {
  const std::string folder = Path("tree");
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  ASSERT_EQ(mkdir((folder + "/images").c_str(), 0777), 0);
  std::map<std::string, Bytes> files = {{"images/a.gif", SampleBytes(2500, 7)},
                                        {"index.html", SampleBytes(40000, 8)},
                                        {"notes.txt", BytesOf("a few words")}};
  for (const auto& [name, data] : files) WriteFile(folder + "/" + name, data);
  const std::string path = Path("infozip.zip");
  const CommandResult zipped = RunCommand("cd " + Quoted(folder) + " && zip -q -r " + Quoted(path) + " .");
  ASSERT_EQ(zipped.exit_code, 0) << zipped.output;
  zipstorage storage(&session_);
  Open(storage, path);
  files["images/"] = {};
  std::map<std::string, Bytes> loaded = LoadAll(storage);
  EXPECT_EQ(loaded, files);
  storage.CloseZipReader();
}

TEST_F(ZipRead, OwnMemoryPackageReadsBack) {
  zipstorage storage(&session_);
  ASSERT_EQ(storage.OpenZipForWriting(0, nullptr), 0);
  const Bytes page = SampleBytes(70000, 2);
  ASSERT_EQ(storage.AddDataToZip("page.html", page.data(), uint32_t(page.size()), 1, 1, 0), 0);
  ASSERT_EQ(storage.CloseZipWriter(), 0);
  const Bytes zip = BufferBytes(storage);
  zipstorage reading(&session_);
  ASSERT_EQ(reading.SetZipBuffer(zip.data(), uint32_t(zip.size())), 0);
  ASSERT_EQ(reading.OpenZipForReading(), 0);
  reading.entries = reading.ReadZipDirectory();
  ASSERT_NE(reading.entries, nullptr);
  EXPECT_EQ(LoadAll(reading).at("page.html"), page);
  reading.CloseZipReader();
  EXPECT_EQ(reading.SetZipBuffer(nullptr, 4), 257);
  EXPECT_EQ(reading.SetZipBuffer(zip.data(), 0), 257);
}

TEST_F(ZipRead, SecondLoadWithoutReloadKeepsTheData) {
  const std::string path = Path("twice.zip");
  WriteFile(path, OwnZip(&session_, {{"a.txt", false, BytesOf("first")}}));
  zipstorage storage(&session_);
  Open(storage, path);
  zipentry* entry = storage.entries;
  ASSERT_EQ(storage.LoadZipEntry(entry, 0), 0);
  uint8_t* data = entry->data;
  EXPECT_EQ(storage.LoadZipEntry(entry, 0), 1);
  EXPECT_EQ(entry->data, data);
  EXPECT_EQ(std::memcmp(data, "first", 5), 0);
  EXPECT_EQ(storage.LoadZipEntry(entry, 1), 0);
  EXPECT_EQ(entry->length, 5u);
  // An entry the reader does not have, and no entry at all.
  zipentry stranger(&session_, "b.txt");
  EXPECT_EQ(storage.LoadZipEntry(&stranger, 1), 2);
  EXPECT_EQ(storage.LoadZipEntry(nullptr, 1), 2);
  storage.CloseZipReader();
}

TEST_F(ZipRead, LoadFailures) {
  zipstorage storage(&session_);
  EXPECT_EQ(storage.LoadDiskFile(nullptr), 257);
  EXPECT_EQ(storage.LoadDiskFile(Path("none.zip").c_str()), 257);
  // A file that is no ZIP loads, but does not open.
  WriteFile(Path("not.zip"), BytesOf("plain text, not a package"));
  ASSERT_EQ(storage.LoadDiskFile(Path("not.zip").c_str()), 0);
  EXPECT_EQ(storage.OpenZipForReading(), -1);
  EXPECT_EQ(storage.ReadZipDirectory(), nullptr);
}

TEST_F(ZipRead, LoadedFileKeepsItsTimes) {
  const std::string path = Path("timed.zip");
  WriteFile(path, OwnZip(&session_, {{"a.txt", false, BytesOf("x")}}));
  // 2021-03-04 05:06:08 local time, as a DOS date and time.
  const uint32_t dos = ((2021u - 1980) << 25) | (3u << 21) | (4u << 16) | (5u << 11) | (6u << 5) | 4u;
  ASSERT_EQ(SetFileTimeFromDos(path.c_str(), dos), 0);
  EXPECT_NE(SetFileTimeFromDos(Path("none.zip").c_str(), dos), 0);
  zipstorage storage(&session_);
  ASSERT_EQ(storage.LoadDiskFile(path.c_str()), 0);
  plat::TimeFields modified;
  ASSERT_EQ(plat::TimeToFields(&storage.modified, &modified), 0);
  EXPECT_EQ(modified.year, 2021);
  EXPECT_EQ(modified.month, 3);
  EXPECT_EQ(modified.day, 4);
  EXPECT_EQ(modified.hour, 5);
  EXPECT_EQ(modified.minute, 6);
  EXPECT_EQ(modified.second, 8);
  // Created is the file's birth time where the file system keeps it (the
  // file was made just now), else the modification time.
  struct statx info {};
  ASSERT_EQ(statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &info), 0);
  plat::TIMEDATE expected;
  if (info.stx_mask & STATX_BTIME) TimeToTimedate(std::time_t(info.stx_btime.tv_sec), &expected);
  else expected = storage.modified;
  EXPECT_EQ(plat::TimeCompare(&storage.created, &expected), 0);
}

// The look-up turns the path's separators into the list's own, skips
// leading "./" and "../", and takes a whole name that ends the path.
TEST_F(ZipRead, FindByRelativePath) {
  zipstorage storage(&session_);
  for (const char* name : {"images/a.gif", "a.gif", "text/chapter.xhtml", "xa.gif.bak"})
    storage.RegisterZipEntry(name, nullptr, 0);
  struct Case {
    const char* path;
    const char* found;  // null: none
  };
  const Case cases[] = {
      {".\\images\\A.GIF", "images/a.gif"},
      {"../../images/a.gif", "images/a.gif"},
      {"c:\\book\\images\\a.gif", "images/a.gif"},
      {"A.GIF", "a.gif"},
      {"/home/book/text/chapter.xhtml", "text/chapter.xhtml"},
      {"other/a.gif", "a.gif"},
      // Only a whole name after a separator: xa.gif is not a.gif.
      {"c:\\book\\xa.gif", nullptr},
      {"chapter.xhtml", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::string path = c.path;
    const zipentry* found = storage.FindZipEntry(path.data());
    if (c.found) {
      ASSERT_NE(found, nullptr) << c.path;
      EXPECT_STREQ(found->name, c.found) << c.path;
    } else {
      EXPECT_EQ(found, nullptr) << c.path;
    }
  }
  std::string changed = "c:\\book\\a.gif";
  storage.FindZipEntry(changed.data());
  EXPECT_EQ(changed, "c:/book/a.gif");
  EXPECT_EQ(storage.FindZipEntry(nullptr), nullptr);
}

TEST_F(ZipRead, FindWithoutSeparatorsInTheList) {
  zipstorage storage(&session_);
  storage.RegisterZipEntry("A.GIF", nullptr, 0);
  storage.RegisterZipEntry("a.gif", nullptr, 0);  // the same entry
  zipstorage other(&session_);
  other.RegisterZipEntry("a.gif", nullptr, 0);
  std::string path = "a.gif";
  ASSERT_NE(storage.FindZipEntry(path.data()), nullptr);
  EXPECT_STREQ(storage.FindZipEntry(path.data())->name, "A.GIF");
  path = "x/a.gif";
  ASSERT_NE(other.FindZipEntry(path.data()), nullptr);
  EXPECT_EQ(path, "x/a.gif");
  // A list whose names use backslashes turns the path's slashes.
  zipstorage windows(&session_);
  windows.RegisterZipEntry("images\\b.png", nullptr, 0);
  path = "./images/b.png";
  ASSERT_NE(windows.FindZipEntry(path.data()), nullptr);
  EXPECT_EQ(path, ".\\images\\b.png");
}

TEST_F(ZipRead, ExtractToFolder) {
  const std::string path = Path("extract.zip");
  WriteFile(path, OwnZip(&session_, {{"docs/", true, {}},
                                     {"docs/readme.txt", false, BytesOf("read me")},
                                     {"docs\\sub\\", true, {}},
                                     {"docs\\sub\\b.txt", false, BytesOf("bee")},
                                     {"top.txt", false, BytesOf("top")}}));
  zipstorage storage(&session_);
  Open(storage, path);
  const std::string folder = Path("out") + "/";
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  ASSERT_EQ(storage.ExtractZipToFolder(1, folder.c_str()), 0);
  EXPECT_EQ(ReadFile(folder + "docs/readme.txt"), BytesOf("read me"));
  EXPECT_EQ(ReadFile(folder + "docs/sub/b.txt"), BytesOf("bee"));
  EXPECT_EQ(ReadFile(folder + "top.txt"), BytesOf("top"));
  storage.CloseZipReader();
}

// An entry that cannot be written whole (the disk fills up midway) fails
// the extraction and leaves the file that stood under its name as it was,
// with no part file beside it.
TEST_F(ZipRead, AnEntryThatCannotBeWrittenWholeLeavesTheFileAsItWas) {
  const std::string path = Path("big.zip");
  WriteFile(path, OwnZip(&session_, {{"big.bin", false, SampleBytes(20000, 5)}}));
  zipstorage storage(&session_);
  Open(storage, path);
  const std::string folder = Path("full") + "/";
  ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
  WriteFile(folder + "big.bin", BytesOf("old"));
  int status = 0;
  {
    testsupport::FileSizeLimit limit(4096);
    status = storage.ExtractZipToFolder(1, folder.c_str());
  }
  EXPECT_EQ(status, 1);
  EXPECT_EQ(ReadFile(folder + "big.bin"), BytesOf("old"));
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
  EXPECT_EQ(files, 1u);
  ASSERT_EQ(storage.ExtractZipToFolder(1, folder.c_str()), 0);
  EXPECT_EQ(ReadFile(folder + "big.bin"), SampleBytes(20000, 5));
  storage.CloseZipReader();
}

// A package of one stored entry under a name the writer would refuse: the
// entry is written under a stand-in of the same length, whose bytes are
// then put back (the name is outside the checksum).
Bytes ZipWithForeignName(RAZAviZiredod* session, const std::string& name) {
  const std::string stand_in(name.size(), 'q');
  Bytes zip = OwnZip(session, {{stand_in, true, BytesOf("x")}});
  for (size_t at = 0; at + stand_in.size() <= zip.size(); ++at)
    if (std::memcmp(zip.data() + at, stand_in.data(), stand_in.size()) == 0)
      std::memcpy(zip.data() + at, name.data(), name.size());
  return zip;
}

// Entry names come from the package: none may lead out of the folder.
TEST_F(ZipRead, ExtractRefusesNamesThatLeaveTheFolder) {
  for (const char* name : {"../escape.txt", "a/../../escape.txt", "/tmp/escape.txt", "c:\\escape.txt",
                           "a\\..\\..\\escape.txt", ".."}) {
    SCOPED_TRACE(name);
    const Bytes zip = ZipWithForeignName(&session_, name);
    zipstorage storage(&session_);
    ASSERT_EQ(storage.SetZipBuffer(zip.data(), uint32_t(zip.size())), 0);
    ASSERT_EQ(storage.OpenZipForReading(), 0);
    storage.entries = storage.ReadZipDirectory();
    const std::string folder = Path("inner") + "/";
    mkdir(folder.c_str(), 0777);
    EXPECT_EQ(storage.ExtractZipToFolder(1, folder.c_str()), 1);
    EXPECT_FALSE(FileExists(Path("escape.txt")));
    EXPECT_FALSE(FileExists(data_dir().path() + "/../escape.txt"));
    storage.CloseZipReader();
  }
}

// A link already standing in the destination, as a folder on the way or as
// the file itself, is not followed out of the folder.
TEST_F(ZipRead, ExtractDoesNotFollowLinksInTheFolder) {
  const std::string outside = Path("outside") + "/";
  ASSERT_EQ(mkdir(outside.c_str(), 0777), 0);
  WriteFile(outside + "target.txt", BytesOf("kept"));
  struct Case {
    const char* link;    // made in the destination, pointing outside
    const char* target;
    const char* entry;   // the package's entry
    const char* escaped; // what must not appear (or change) outside
  } cases[] = {
      {"docs", "outside", "docs/readme.txt", "readme.txt"},
      {"top.txt", "outside/target.txt", "top.txt", "target.txt"},
      {"deep", "outside", "deep/sub/", "sub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const Bytes zip = OwnZip(&session_, {{c.entry, false, BytesOf("from the package")}});
    zipstorage storage(&session_);
    ASSERT_EQ(storage.SetZipBuffer(zip.data(), uint32_t(zip.size())), 0);
    ASSERT_EQ(storage.OpenZipForReading(), 0);
    storage.entries = storage.ReadZipDirectory();
    const std::string folder = Path(std::string("dest-") + c.link) + "/";
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    ASSERT_EQ(symlink(Path(c.target).c_str(), (folder + c.link).c_str()), 0);
    const int status = storage.ExtractZipToFolder(1, folder.c_str());
    if (std::string(c.entry).back() != '/') {
      EXPECT_EQ(status, 1);
    }
    EXPECT_EQ(ReadFile(outside + "target.txt"), BytesOf("kept"));
    struct stat seen {};
    if (std::string(c.escaped) != "target.txt") {
      EXPECT_NE(lstat((outside + c.escaped).c_str(), &seen), 0);
    }
    storage.CloseZipReader();
  }
}

TEST_F(ZipRead, CopyAroundContentXml) {
  const std::string path = Path("source.zip");
  // An entry name longer than any name buffer is copied whole.
  const std::string long_name = "pictures/" + std::string(3000, 'p') + ".gif";
  WriteFile(path, OwnZip(&session_, {{"mimetype", true, BytesOf("application/vnd.oasis")},
                                     {"styles.xml", false, SampleBytes(20000, 3)},
                                     {"Content.XML", false, BytesOf("<old/>")},
                                     {"empty.txt", false, {}},
                                     {"meta.xml", false, BytesOf("<meta/>")},
                                     {long_name, false, BytesOf("GIF89a")}}));
  zipstorage source(&session_);
  Open(source, path);
  // The reader and the writer share a storage's stream, so the copy writes
  // through a writer that streams into another storage.
  zipstorage target(&session_);
  ASSERT_EQ(target.OpenZipForWriting(0, nullptr), 0);
  ASSERT_EQ(source.CopyZipEntries(1), 0);  // nothing is copied: no writer on the source
  source.writer = target.writer;
  ASSERT_EQ(source.CopyZipEntries(1), 0);
  ASSERT_EQ(source.AddDataToZip("content.xml", "<new/>", 6, 1, 1, 0), 0);
  ASSERT_EQ(source.CopyZipEntries(0), 0);
  target.writer = source.writer;
  source.writer = nullptr;
  ASSERT_EQ(target.CloseZipWriter(), 0);
  const std::string out = Path("rebuilt.zip");
  ASSERT_EQ(target.WriteZipBufferToFile(out.c_str()), 0);
  const std::vector<CheckedEntry> entries = PythonEntries(out);
  std::vector<std::string> names;
  for (const CheckedEntry& e : entries) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"mimetype", "styles.xml", "content.xml", "empty.txt",
                                             "meta.xml", long_name}));
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[1].data, SampleBytes(20000, 3));
  EXPECT_EQ(entries[2].data, BytesOf("<new/>"));
  source.CloseZipReader();
}

}  // namespace
}  // namespace ziptest
