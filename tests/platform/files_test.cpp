// Folders and temporary files of the platform's file services.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/status.h"
#include "tests/platform/scoped_env.h"

namespace {

namespace fs = std::filesystem;

fs::path ScratchFolder() {
  const fs::path folder = fs::temp_directory_path() / ("tarno_files_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

TEST(Files, TheTemporaryFolderMatchesTheEnvironmentAndCanBeCut) {
  char folder[64];
  {
    plat_test::ScopedEnv a("TMPDIR", "/a/b"), b("TMP", nullptr), c("TEMP", nullptr);
    ASSERT_EQ(plat::TempDirectoryInto(folder, sizeof folder), 0);
    EXPECT_STREQ(folder, "/a/b/");
    EXPECT_EQ(plat::TempDirectoryInto(folder, 5), plat::ERR_TRUNCATED);
  }
  plat_test::ScopedEnv a("TMPDIR", nullptr), b("TMP", nullptr), c("TEMP", nullptr);
  ASSERT_EQ(plat::TempDirectoryInto(folder, sizeof folder), 0);
  EXPECT_STREQ(folder, "/tmp/");
}

TEST(Files, TemporaryFilesAreNewAndUnique) {
  const fs::path folder = ScratchFolder();
  plat_test::ScopedEnv a("TMPDIR", folder.c_str());
  char first[512], second[512];
  ASSERT_EQ(plat::CreateTemporaryFile("tarno_test_", first, sizeof first), 0);
  ASSERT_EQ(plat::CreateTemporaryFile("tarno_test_", second, sizeof second), 0);
  EXPECT_STRNE(first, second);
  for (const char* path : {first, second}) {
    EXPECT_EQ(fs::path(path).parent_path(), folder);
    EXPECT_EQ(fs::path(path).filename().string().rfind("tarno_test_", 0), 0u);
    EXPECT_EQ(fs::file_size(path), 0u);
  }
  char small[8];
  EXPECT_EQ(plat::CreateTemporaryFile("x", small, sizeof small), plat::ERR_TRUNCATED);
  {
    plat_test::ScopedEnv gone("TMPDIR", (folder / "missing").c_str());
    EXPECT_EQ(plat::CreateTemporaryFile("x", first, sizeof first), plat::ERR_IO);
  }
  fs::remove_all(folder);
}

// A private folder is new, unique and closed to other users; removing it
// takes what it holds and leaves what a link inside it points at.
TEST(Files, PrivateFoldersAreClosedToOthersAndGoWhole) {
  const fs::path folder = ScratchFolder();
  const std::string parent = folder.string() + "/";
  char first[512], second[512];
  ASSERT_EQ(plat::CreatePrivateFolder(parent.c_str(), "run-", first, sizeof first), 0);
  ASSERT_EQ(plat::CreatePrivateFolder(parent.c_str(), "run-", second, sizeof second), 0);
  EXPECT_STRNE(first, second);
  EXPECT_EQ(fs::path(first).parent_path(), folder);
  EXPECT_EQ(fs::status(first).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  const fs::path outside = folder / "outside.txt";
  std::fclose(std::fopen(outside.c_str(), "w"));
  fs::create_directories(fs::path(first) / "icons");
  std::fclose(std::fopen((fs::path(first) / "icons" / "a.gif").c_str(), "w"));
  fs::create_symlink(outside, fs::path(first) / "link");
  EXPECT_EQ(plat::RemoveFolderTree(first), 0);
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(fs::exists(outside));
  char small[8];
  EXPECT_EQ(plat::CreatePrivateFolder(parent.c_str(), "run-", small, sizeof small), plat::ERR_TRUNCATED);
  EXPECT_EQ(plat::CreatePrivateFolder((parent + "missing/").c_str(), "run-", first, sizeof first), plat::ERR_IO);
  fs::remove_all(folder);
}

TEST(Files, FoldersAreMadeOneAtATime) {
  const fs::path folder = ScratchFolder();
  const std::string one = (folder / "one").string();
  EXPECT_FALSE(plat::IsDirectory(one.c_str()));
  EXPECT_EQ(plat::MakeDirectory(one.c_str()), 0);
  EXPECT_TRUE(plat::IsDirectory(one.c_str()));
  EXPECT_EQ(plat::MakeDirectory(one.c_str()), 0) << "an existing folder counts as made";
  EXPECT_NE(plat::MakeDirectory((folder / "two" / "three").c_str()), 0) << "the parent must exist";
  const std::string file = (folder / "file").string();
  std::fclose(std::fopen(file.c_str(), "w"));
  EXPECT_NE(plat::MakeDirectory(file.c_str()), 0) << "a file of that name is no folder";
  EXPECT_FALSE(plat::IsDirectory(file.c_str()));
  EXPECT_NE(plat::MakeDirectory(""), 0);
  EXPECT_FALSE(plat::IsDirectory(nullptr));
  fs::remove_all(folder);
}

}  // namespace
