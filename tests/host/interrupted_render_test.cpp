// A rendering cut short: a signal that ends the host removes the part file
// it was writing, and the part file of a host that was killed outright is
// removed by the next write to the same path, while the part files of
// processes that still run stay.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/host/host_run.h"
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

}  // namespace
