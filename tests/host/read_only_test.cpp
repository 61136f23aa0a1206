// A database that can only be read (a read-only file in a folder the user
// cannot write): it renders and a script reads it, and a save into it fails
// with the platform's read-only status instead of a file error.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/host/host_run.h"
#include "tests/support/temp_dir.h"

namespace {

using hosttest::HostRun;
using hosttest::Quoted;
using hosttest::RunHost;

namespace fs = std::filesystem;

class ReadOnlyDatabase : public testsupport::DataDirTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(RunHost(data_dir(), "demo", "NOTES_DATA_DIR=" + Quoted(Folder())).exit_code, 0);
    fs::create_directory(data_dir().File("out"));
    // Another user's file and folder where the tests run as the superuser,
    // whom permissions do not stop.
    if (geteuid() == 0) {
      if (std::system("setpriv --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "setpriv is needed to run as another user";
      as_user_ = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
      fs::permissions(data_dir().path(), fs::perms::all);
    }
    fs::permissions(data_dir().File("out"), fs::perms::all);
    fs::permissions(Folder() + "/demo.nsf", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(Folder(), fs::perms::all & ~(fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write));
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(Folder(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  std::string Folder() const { return data_dir().File("ro"); }
  HostRun Run(const std::string& args) const { return RunHost(data_dir(), args, as_user_); }

  std::string as_user_;
};

TEST_F(ReadOnlyDatabase, IsRenderedAndReadAndASaveSaysItCanOnlyBeRead) {
  const std::string out = data_dir().File("out/body.html");
  HostRun render = Run("render ro/demo.nsf 0x4 Body " + Quoted(out));
  EXPECT_EQ(render.exit_code, 0) << render.err;
  EXPECT_NE(hosttest::ReadFile(out).find("Tarno works on rich text"), std::string::npos);

  const std::string read = data_dir().File("out/read.json");
  std::ofstream(read) << R"({"jsonrpc": "2.0", "method": "rtc.GetUnformattedText", "id": 1})";
  HostRun script = Run("run --db ro/demo.nsf --doc 0x4 " + Quoted(read));
  EXPECT_EQ(script.exit_code, 0) << script.err;
  EXPECT_NE(script.out.find("Tarno works on rich text"), std::string::npos) << script.out;

  const std::string append = data_dir().File("out/append.json");
  std::ofstream(append) << R"({"jsonrpc": "2.0", "method": "rtc.AppendText", "params": ["x"], "id": 1})";
  HostRun save = Run("run --db ro/demo.nsf --doc 0x4 --save " + Quoted(append));
  EXPECT_EQ(save.exit_code, 1);
  EXPECT_NE(save.err.find("the document was not saved: The database can only be read"), std::string::npos)
      << save.err;
  EXPECT_NE(save.err.find("(status 623)"), std::string::npos) << save.err;
  EXPECT_FALSE(fs::exists(Folder() + "/demo.nsf-wal"));
}

}  // namespace
