/*
 * Checks that a TempDataDir takes over the data directory while it lives and restores the previous
 * one on destruction. The environment variable and the platform's answer are both compared, since
 * code may rely on either.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/database.h"
#include "tests/support/temp_dir.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// The marker keeps an unset variable apart from an empty one when the value is compared before and
// after.
std::string DataDirVariable() {
  const char* v = std::getenv("NOTES_DATA_DIR");
  return v ? v : "<unset>";
}

TEST(TempDataDir, IsTheDataDirectoryWhileItLivesAndIsRemovedAfterwards) {
  const std::string before = DataDirVariable();
  std::string path;
  {
    TempDataDir dir;
    path = dir.path();
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(TestTempRoot()));
    EXPECT_NE(path.find("TempDataDir.IsTheDataDirectory"), std::string::npos) << path;
    EXPECT_EQ(DataDirVariable(), path);
    EXPECT_EQ(fs::path(plat::DataDirectory()), fs::path(path));
    // Leaves a file and nested folders behind, so removal has to handle a folder that is not
    // empty.
    std::ofstream(dir.File("left-over.txt")) << "x";
    fs::create_directories(dir.File("sub/deeper"));
  }
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(DataDirVariable(), before);
}

TEST(TempDataDir, NestedFoldersAreDistinctAndRestoreInTurn) {
  TempDataDir outer;
  {
    // The slash in the label must not create a further level: the folder still sits directly under
    // the root.
    TempDataDir inner("inner/label with blanks");
    EXPECT_NE(inner.path(), outer.path());
    EXPECT_EQ(fs::path(inner.path()).parent_path(), fs::path(TestTempRoot()));
    EXPECT_EQ(DataDirVariable(), inner.path());
  }
  EXPECT_EQ(DataDirVariable(), outer.path());
  EXPECT_EQ(fs::path(plat::DataDirectory()), fs::path(outer.path()));
}

class DataDirFixtureTest : public DataDirTest {};

TEST_F(DataDirFixtureTest, GivesEveryTestItsOwnDataDirectory) {
  EXPECT_TRUE(fs::is_directory(data_dir().path()));
  EXPECT_EQ(DataDirVariable(), data_dir().path());
}

}  // namespace
}  // namespace testsupport
