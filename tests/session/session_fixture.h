// A test fixture with its own data folder (so its own log), a captured host
// message channel and helpers to look into a session's pool.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "RAZAviZiredod.h"
#include "platform/environment.h"
#include "session/globals.h"
#include "session/pool.h"

// State is split by how it is reached: the folder and log offset belong to each test object, while
// the captured messages are static and must be cleared for each test.
class SessionFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* root = std::getenv("TARNO_TEST_TMP");
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // An unset or empty variable falls back to the system's temporary folder. The suite and test
    // name give each test a folder, such as session/SessionTest.HostAllocationsGoThroughThePool.
    folder_ = std::filesystem::path(root && *root ? root : std::filesystem::temp_directory_path().c_str()) /
              "session" / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    setenv("NOTES_DATA_DIR", folder_.c_str(), 1);
    // Must follow setenv and precede LogSize, so that the log measured is the one in the new
    // folder.
    plat::EnvReload();
    log_start_ = LogSize();
    Messages().clear();
    plat::SetHostMessageHandler(&CaptureMessage);
  }

  void TearDown() override { plat::SetHostMessageHandler(nullptr); }

  // The log lines written since the test began.
  std::string NewLog() const {
    // Binary mode keeps byte counts equal to the file size that log_start_ was taken from. A log
    // that does not exist reads as empty text.
    std::ifstream in(plat::LogPath(), std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    // With log_start_ 120 and a log of 150 bytes, the last 30 are returned. The comparison also
    // keeps substr from throwing when the log is shorter than the offset.
    return text.size() > log_start_ ? text.substr(log_start_) : std::string();
  }

  static std::vector<std::string>& Messages() {
    static std::vector<std::string> messages;
    return messages;
  }

  static std::vector<MemoryBlock*> PoolBlocks(RAZAviZiredod* session) {
    std::vector<MemoryBlock*> blocks;
    for (MemoryBlock* b = session->Globals->pool; b; b = b->next) blocks.push_back(b);
    return blocks;
  }

  static size_t FreeBlockCount(RAZAviZiredod* session) {
    size_t count = 0;
    for (MemoryBlock* b : PoolBlocks(session)) count += BlockInUse(b) ? 0 : 1;
    return count;
  }

  // Matches the start address of a block's data only, so a pointer into its middle gives nullptr.
  static MemoryBlock* BlockOf(RAZAviZiredod* session, const void* data) {
    for (MemoryBlock* b : PoolBlocks(session)) {
      if (b->data == data) return b;
    }
    return nullptr;
  }

  const std::filesystem::path& Folder() const { return folder_; }

 private:
  // The host handler is a plain function without an object, so it records through the static list,
  // as text, a bar and the style number.
  [[nodiscard]] static plat::STATUS CaptureMessage(const char* text, uint16_t style) {
    Messages().push_back(std::string(text) + "|" + std::to_string(style));
    return 77;
  }

  size_t LogSize() const {
    // The error code overload makes a missing log count as 0 bytes instead of throwing.
    std::error_code ec;
    auto size = std::filesystem::file_size(plat::LogPath(), ec);
    return ec ? 0 : static_cast<size_t>(size);
  }

  std::filesystem::path folder_;
  size_t log_start_ = 0;
};

// The fixture with a session that lives for the whole test.
class LiveSessionFixture : public SessionFixture {
 protected:
  void SetUp() override {
    // The base goes first, so that whatever the session's constructor logs or shows is already
    // captured by this test.
    SessionFixture::SetUp();
    session_ = std::make_unique<RAZAviZiredod>();
  }
  void TearDown() override {
    // The session ends while the message handler is still installed.
    session_.reset();
    SessionFixture::TearDown();
  }
  RAZAviZiredod* S() { return session_.get(); }

  std::unique_ptr<RAZAviZiredod> session_;
};
