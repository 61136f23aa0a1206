// Folders and temporary files of the platform's file services.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/status.h"
#include "tests/platform/scoped_env.h"

namespace {

namespace fs = std::filesystem;

// The process id keeps test programs running side by side apart. Within one process the path is
// always the same, so a second call wipes what the first one's user left there.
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
    // "/a/b/" has five characters and needs a sixth byte for its terminator, so a size of 5 is
    // just too small.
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
    // rfind with start position 0 can match only at the beginning, which makes this a test for the
    // prefix.
    EXPECT_EQ(fs::path(path).filename().string().rfind("tarno_test_", 0), 0u);
    // The file must already exist, not just its name: file_size throws for a missing path.
    EXPECT_EQ(fs::file_size(path), 0u);
  }
  char small[8];
  EXPECT_EQ(plat::CreateTemporaryFile("x", small, sizeof small), plat::ERR_TRUNCATED);
  {
    // The folder named here is never made, and the call is expected to fail rather than create it.
    plat_test::ScopedEnv gone("TMPDIR", (folder / "missing").c_str());
    EXPECT_EQ(plat::CreateTemporaryFile("x", first, sizeof first), plat::ERR_IO);
  }
  fs::remove_all(folder);
}

// A private folder is new, unique and closed to other users; removing it
// takes what it holds and leaves what a link inside it points at.
TEST(Files, PrivateFoldersAreClosedToOthersAndGoWhole) {
  const fs::path folder = ScratchFolder();
  // The parent is handed over with its closing slash, the form in which TempDirectoryInto also
  // gives a folder.
  const std::string parent = folder.string() + "/";
  char first[512], second[512];
  ASSERT_EQ(plat::CreatePrivateFolder(parent.c_str(), "run-", first, sizeof first), 0);
  ASSERT_EQ(plat::CreatePrivateFolder(parent.c_str(), "run-", second, sizeof second), 0);
  EXPECT_STRNE(first, second);
  EXPECT_EQ(fs::path(first).parent_path(), folder);
  // The mask covers reading, writing and entering for group and others; one bit left in any of
  // them fails the check.
  EXPECT_EQ(fs::status(first).permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
  const fs::path outside = folder / "outside.txt";
  // Opening for writing and closing at once leaves an empty file.
  std::fclose(std::fopen(outside.c_str(), "w"));
  fs::create_directories(fs::path(first) / "icons");
  std::fclose(std::fopen((fs::path(first) / "icons" / "a.gif").c_str(), "w"));
  // The link leads out of the private folder. Removal must delete the link itself and not follow
  // it, or outside.txt would be gone too.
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
  // "two" does not exist, and only the last part of a path is created.
  EXPECT_NE(plat::MakeDirectory((folder / "two" / "three").c_str()), 0) << "the parent must exist";
  const std::string file = (folder / "file").string();
  std::fclose(std::fopen(file.c_str(), "w"));
  EXPECT_NE(plat::MakeDirectory(file.c_str()), 0) << "a file of that name is no folder";
  EXPECT_FALSE(plat::IsDirectory(file.c_str()));
  EXPECT_NE(plat::MakeDirectory(""), 0);
  EXPECT_FALSE(plat::IsDirectory(nullptr));
  fs::remove_all(folder);
}

// What a program that installed the clean-up leaves after a signal: a child
// writes through a part file and receives the signal midway.
struct SignalledWrite {
  // The raw value from waitpid; it has to be taken apart with the W macros and is not an exit
  // code.
  int wait_status = 0;
  bool folder_empty = false;
};

// The work happens in a forked child because the signal is meant to end the process, which would
// otherwise take the test program with it. The parent then looks at how the child ended and what
// it left in the folder.
SignalledWrite WriteUntilSignalled(int signal_number, bool ignored_at_start) {
  const fs::path folder = ScratchFolder();
  const std::string output = (folder / "out.html").string();
  SignalledWrite seen;
  const pid_t child = fork();
  if (child == 0) {
    // This has to come before the clean-up is installed, for the point is that a signal already
    // ignored at that time stays so.
    if (ignored_at_start) signal(signal_number, SIG_IGN);
    plat::RemovePartFilesOnSignals();
    std::string part;
    std::FILE* file = plat::OpenPartFile(output.c_str(), "wb", &part);
    // Flushing pushes the half page out of the stdio buffer, so the signal arrives with data in
    // the part file. Exit code 3 marks a failed preparation.
    if (!file || std::fputs("<p>half a page", file) < 0 || std::fflush(file) != 0) _exit(3);
    raise(signal_number);
    // Still running: the signal was ignored. The write is given up.
    _exit(plat::ClosePartFile(file, part, output.c_str(), false) ? 4 : 0);
  }
  // A signal to the parent can interrupt the wait, which is then simply repeated.
  while (waitpid(child, &seen.wait_status, 0) < 0 && errno == EINTR) {
  }
  // This must be read before the folder is removed. Empty means that neither the part file nor
  // out.html is there.
  seen.folder_empty = fs::is_empty(folder);
  fs::remove_all(folder);
  return seen;
}

TEST(Files, SignalsThatEndTheProcessFirstRemoveItsPartFiles) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    const SignalledWrite seen = WriteUntilSignalled(signal_number, false);
    // Cleaning up must not swallow the signal: the parent has to see a death by that very signal
    // and not a normal exit.
    EXPECT_TRUE(WIFSIGNALED(seen.wait_status) && WTERMSIG(seen.wait_status) == signal_number)
        << "the signal still ends the process: " << signal_number << ", wait status " << seen.wait_status;
    EXPECT_TRUE(seen.folder_empty) << "signal " << signal_number;
  }
  // A signal ignored from the start (nohup) stays ignored.
  const SignalledWrite ignored = WriteUntilSignalled(SIGHUP, true);
  // Exit code 0 means the child lived through the raise and closed its part file without an error.
  EXPECT_TRUE(WIFEXITED(ignored.wait_status) && WEXITSTATUS(ignored.wait_status) == 0) << ignored.wait_status;
  EXPECT_TRUE(ignored.folder_empty);
}

}  // namespace
