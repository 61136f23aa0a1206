// Making the folders of a path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "session/directories.h"
#include "session_fixture.h"

namespace {

class Directories : public LiveSessionFixture {};

TEST_F(Directories, DirectoryPathsAreCreatedFolderByFolder) {
  namespace fs = std::filesystem;
  const std::string base = Folder().string();
  const std::string three = base + "/one/two/three";
  EXPECT_EQ(CreateDirectoryPath(three.c_str()), 1);
  EXPECT_TRUE(fs::is_directory(three));
  EXPECT_EQ(CreateDirectoryPath(three.c_str()), 1);  // already there

  const std::string trailing = base + "\\four\\five\\";
  EXPECT_EQ(CreateDirectoryPath(trailing.c_str()), 1);
  EXPECT_TRUE(fs::is_directory(base + "/four/five"));

  EXPECT_EQ(CreateDirectoryPath("\\\\noshare\\folder\\sub"), 0);  // a share's empty first prefix
  EXPECT_NE(NewLog().find("Failed to create directory '' with error code"), std::string::npos);

  const std::string too_long = base + "/" + std::string(300, 'x') + "/y";
  EXPECT_EQ(CreateDirectoryPath(too_long.c_str()), 0);
  EXPECT_NE(NewLog().find("as it exceeded length allowed"), std::string::npos);

  const std::string file = base + "/plainfile";
  { std::ofstream(file) << "x"; }
  EXPECT_EQ(CreateDirectoryPath((file + "/sub").c_str()), 0);
  EXPECT_EQ(CreateDirectoryPath(nullptr), 0);
}

}  // namespace
