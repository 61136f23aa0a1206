// Making the folders of a path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "session/directories.h"
#include "session_fixture.h"

namespace {

class Directories : public LiveSessionFixture {};

// CreateDirectoryPath returns 1 when the folder stands after the call, whether it was made now or
// before, and 0 when it could not be made. The log is read after the failing calls because the
// return value alone does not tell the causes apart.
TEST_F(Directories, DirectoryPathsAreCreatedFolderByFolder) {
  namespace fs = std::filesystem;
  const std::string base = Folder().string();
  const std::string three = base + "/one/two/three";
  EXPECT_EQ(CreateDirectoryPath(three.c_str()), 1);
  EXPECT_TRUE(fs::is_directory(three));
  EXPECT_EQ(CreateDirectoryPath(three.c_str()), 1);  // already there

  // Backslashes separate folders too, and a trailing one adds no further folder; the check with
  // forward slashes shows that both spellings name the same place.
  const std::string trailing = base + "\\four\\five\\";
  EXPECT_EQ(CreateDirectoryPath(trailing.c_str()), 1);
  EXPECT_TRUE(fs::is_directory(base + "/four/five"));

  EXPECT_EQ(CreateDirectoryPath("\\\\noshare\\folder\\sub"), 0);  // a share's empty first prefix
  EXPECT_NE(NewLog().find("Failed to create directory '' with error code"), std::string::npos);

  const std::string too_long = base + "/" + std::string(300, 'x') + "/y";
  EXPECT_EQ(CreateDirectoryPath(too_long.c_str()), 0);
  EXPECT_NE(NewLog().find("as it exceeded length allowed"), std::string::npos);

  // A plain file stands where a folder is needed, so nothing can be made below it.
  const std::string file = base + "/plainfile";
  { std::ofstream(file) << "x"; }
  EXPECT_EQ(CreateDirectoryPath((file + "/sub").c_str()), 0);
  EXPECT_EQ(CreateDirectoryPath(nullptr), 0);
}

TEST(FileNamePart, TheLastSeparatorOfEitherKindEndsTheFolder) {
  const struct {
    const char* path;
    const char* folder;
    const char* name;
  } cases[] = {
      {"C:\\dir\\report.pdf", "C:\\dir\\", "report.pdf"},
      {"/tmp/report.pdf", "/tmp/", "report.pdf"},
      {"C:\\dir/sub\\a.txt", "C:\\dir/sub\\", "a.txt"},
      {"C:\\dir/a.txt", "C:\\dir/", "a.txt"},
      {"report.pdf", "", "report.pdf"},
      {"dir/", "dir/", ""},
      {"/", "/", ""},
      {"", "", ""},
  };
  // Folder and name together give back the path. For "C:\dir/sub\a.txt" the last separator is the
  // second backslash, so the slash before it stays in the folder.
  for (const auto& c : cases) {
    EXPECT_STREQ(FileNamePart(c.path), c.name) << c.path;
    EXPECT_EQ(FileNamePart(std::string_view(c.path)), c.name) << c.path;
    EXPECT_EQ(FolderPart(c.path), c.folder) << c.path;
  }
}

// A text that holds a NUL is split on its whole length.
TEST(FileNamePart, TextWithANulIsSplitWhole) {
  // The length 11 is given because the literal would otherwise end at its first NUL. The last
  // slash is at index 7, which leaves 8 characters for the folder and 3 for the name.
  const std::string path("dir/a\0b/c\0d", 11);
  EXPECT_EQ(FolderPart(path), std::string("dir/a\0b/", 8));
  EXPECT_EQ(FileNamePart(std::string_view(path)), std::string("c\0d", 3));
}

}  // namespace
