// A rendering cut short: a signal that ends the host removes the part file
// it was writing, and the part file of a host that was killed outright is
// removed by the next write to the same path, while the part files of
// processes that still run stay.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/files.h"
#include "tests/host/host_run.h"
#include "tests/render/elements/picture_records.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

namespace ts = testsupport;

// The files of the folder whose names hold ".part".
std::vector<std::string> PartFiles(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(".part") != std::string::npos) found.push_back(name);
  }
  return found;
}

// Waits until the folder holds a part file: true, or false when `pid` ended
// first or none came in time.
bool PartFileAppears(const std::string& folder, int pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    if (!PartFiles(folder).empty()) return true;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

class InterruptedRender : public ts::DataDirTest {
 protected:
  void SetUp() override {
    // A body long enough that its rendering takes a while: many paragraphs
    // of "&", which the rendering writes five times as long.
    ts::CdStream records{ts::PabDefinitionRecord({})};
    for (int i = 0; i < 1500; ++i) {
      records.Add(ts::PabReferenceRecord(1));
      records.Add(ts::TextRecord(std::string(3000, '&')));
    }
    ts::TestDatabase db("long.nsf");
    ASSERT_EQ(db.AddDocument(ts::CompositeItems("Body", records, 60000)), 4u);
    folder_ = data_dir().File("out");
    ASSERT_TRUE(std::filesystem::create_directory(folder_));
    out_ = folder_ + "/out.html";
  }
  // Starts a rendering into out.html and sends the signal once its part
  // file is there: the wait status.
  int SignalMidway(int signal_number) {
    const int pid = hosttest::StartHost(data_dir(), {"render", "long.nsf", "4", "Body", out_});
    EXPECT_GT(pid, 0);
    if (!PartFileAppears(folder_, pid)) {
      ADD_FAILURE() << "the rendering ended before its part file was seen";
      return hosttest::WaitForHost(pid);
    }
    kill(pid, signal_number);
    return hosttest::WaitForHost(pid);
  }
  std::string folder_, out_;
};

TEST_F(InterruptedRender, ASignalThatEndsTheHostRemovesItsPartFile) {
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    const int status = SignalMidway(signal_number);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the host ends as the signal ends it";
    EXPECT_EQ(WTERMSIG(status), signal_number);
    EXPECT_EQ(PartFiles(folder_), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(out_));
  }
}

TEST_F(InterruptedRender, APartFileOfAKilledHostGoesWithTheNextWriteAndALiveOnesStays) {
  const int status = SignalMidway(SIGKILL);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::vector<std::string> left = PartFiles(folder_);
  ASSERT_EQ(left.size(), 1u) << "a killed host cannot clean up";
  // The part file of a process that runs (this one) is not touched.
  const std::string live = "out.html.part" + std::to_string(getpid()) + "-0123456789abcdef";
  std::ofstream(folder_ + "/" + live) << "being written";

  hosttest::HostRun run = hosttest::RunHost(data_dir(), "render long.nsf 4 Body " + hosttest::Quoted(out_));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(out_));
  EXPECT_EQ(PartFiles(folder_), std::vector<std::string>{live});
}

// The names in the folder that hold `part` of a name (all of them for "").
std::vector<std::string> Named(const std::string& folder, const std::string& part) {
  std::vector<std::string> found;
  if (!std::filesystem::exists(folder)) return found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.find(part) != std::string::npos) found.push_back(name);
  }
  return found;
}

// Waits until the folder holds a name with `part` in it (and not ".part"):
// true, or false when `pid` ended first or none came in time.
bool NameAppears(const std::string& folder, const std::string& part, int pid) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& name : Named(folder, part))
      if (name.find(".part") == std::string::npos) return true;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// "pictures.nsf", whose document 4 has a body that begins with a picture
// and takes a while to render after it.
void MakePictureDatabase() {
  namespace pt = picturetest;
  ts::CdStream records{ts::PabDefinitionRecord({}), ts::PabReferenceRecord(1), pt::Graphic()};
  for (const ts::Bytes& r : pt::Picture(1, pt::GifBytes(3000))) records.Add(r);
  for (int i = 0; i < 1500; ++i) {
    records.Add(ts::PabReferenceRecord(1));
    records.Add(ts::TextRecord(std::string(3000, '&')));
  }
  ts::TestDatabase db("pictures.nsf");
  ASSERT_EQ(db.AddDocument(ts::CompositeItems("Body", records, 60000)), 4u);
}

// Waits until the folder holds a name with `part` in it, then ends the
// process `pid` with SIGINT: whether the name came and the process ended by
// the signal.
::testing::AssertionResult InterruptOnceSeen(const std::string& folder, const std::string& part, int pid) {
  if (!NameAppears(folder, part, pid)) {
    hosttest::WaitForHost(pid);
    return ::testing::AssertionFailure() << "the process ended before " << part << " was seen in " << folder;
  }
  kill(pid, SIGINT);
  const int status = hosttest::WaitForHost(pid);
  if (!WIFSIGNALED(status)) return ::testing::AssertionFailure() << "the process did not end by the signal";
  return ::testing::AssertionSuccess();
}

// A rendering stopped after its pictures were written removes them, and the
// folder it made for them, as it removes its part file: the older page
// stays as it was, with nothing of the new one beside it.
TEST_F(InterruptedRender, ASignalRemovesThePicturesAndFoldersOfTheUnfinishedPage) {
  MakePictureDatabase();
  std::ofstream(out_) << "the older page";
  const std::string pictures = folder_ + "/img";
  const int pid = hosttest::StartHost(
      data_dir(), {"render", "pictures.nsf", "4", "Body", out_, "HTML", "ImageDirectory='" + pictures + "/'"});
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(InterruptOnceSeen(pictures, ".gif", pid));
  EXPECT_FALSE(std::filesystem::exists(pictures)) << "the folder the run made goes with its pictures";
  EXPECT_EQ(PartFiles(folder_), std::vector<std::string>{});
  EXPECT_EQ(hosttest::ReadFile(out_), "the older page");
}

// The private folder an export makes under the temporary folder for the
// pictures of its rendering goes, with them, when a signal ends the
// process, as its part files do.
TEST_F(InterruptedRender, ASignalRemovesTheExportsPrivateFolder) {
  const std::string temporary = data_dir().File("tmp");
  ASSERT_TRUE(std::filesystem::create_directory(temporary));
  MakePictureDatabase();
  const std::string database = data_dir().File("pictures.nsf"), page = folder_ + "/export.eml";
  const int pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The exporting process: a host that removes its files on a signal.
    setenv("TMPDIR", temporary.c_str(), 1);
    plat::RemovePartFilesOnSignals();
    RAZAviZiredod session;
    KavelRTItem item(&session);
    if (item.Connect("", database.c_str(), 4, "Body", 0, "") == 0)
      item.ExportToMIME(page.c_str(), "", "", "HTML", "", 0, "", 0, nullptr);
    _exit(0);
  }
  ASSERT_TRUE(InterruptOnceSeen(temporary, "tarno-run-", pid));
  EXPECT_EQ(Named(temporary, ""), std::vector<std::string>{});
  EXPECT_EQ(PartFiles(folder_), std::vector<std::string>{});
}

}  // namespace
