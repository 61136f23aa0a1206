/*
 * Checks how settings are read from and written to notes.ini in the data directory, with process
 * variables taking precedence, and then the log, the host message handler, the temporary directory
 * and the delay. WriteIni and ReadIni reach the file without the settings calls, so a test can
 * compare what EnvGetString, EnvGetLong and EnvSetString do with the exact bytes on disk.
 * Variables, including the one that moves the data directory, are set through ScopedEnv objects
 * that must live as long as the value is needed.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "fixture_notes.h"
#include "platform/status.h"
#include "scoped_env.h"
#include "store_test_support.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

class Settings : public store_test::StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    dir_ = data_dir_;
  }
  // Binary mode keeps "\r\n" and "\n" as given, and the unnamed stream closes at the end of the
  // statement, so the text is in the file before the next call reads it.
  void WriteIni(const std::string& text) { std::ofstream(dir_ / "notes.ini", std::ios::binary) << text; }
  std::string ReadIni() { return plat_test::ReadFile(dir_ / "notes.ini"); }
  // The "<absent>" marker keeps a missing setting apart from one that is present but empty.
  std::string Get(const char* name) {
    char buf[128];
    return EnvGetString(name, buf, sizeof buf) ? buf : "<absent>";
  }

  fs::path dir_;
};

}  // namespace

TEST_F(Settings, ReadsNotesIniWithoutRegardToCase) {
  // The text mixes line endings, blanks, a line without "=" and a repeated name. The first
  // TarnoDebug wins, so 3 is read and not 9. Blanks around a name are dropped but those of the
  // value stay, giving " 2" for KitType, and MailServer is split at its first "=" only.
  WriteIni("[Notes]\r\nTarnoDebug=3\r\n KitType = 2\nMailServer=CN=Mail/O=Org\nEmpty=\n"
           "not a setting\nNumberish=12abc\nNegative=-7\nWord=abc\nTarnoDebug=9\n");
  struct Case {
    const char* name;
    const char* text;
    long number;
  } cases[] = {
      {"TarnoDebug", "3", 3},        {"TARNODEBUG", "3", 3},      {"kittype", " 2", 2},
      {"MailServer", "CN=Mail/O=Org", 0}, {"Empty", "", 0},       {"Numberish", "12abc", 12},
      {"Negative", "-7", -7},        {"Word", "abc", 0},          {"Missing", "<absent>", 0},
      {"not a setting", "<absent>", 0}, {"", "<absent>", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Get(c.name), c.text) << c.name;
    // Numbers come from the leading digits: "12abc" gives 12 and "abc" gives 0. A missing setting
    // gives 0 as well, so EnvGetLong alone cannot tell it from a stored zero.
    EXPECT_EQ(EnvGetLong(c.name), c.number) << c.name;
  }
  // Three bytes hold "CN" and the terminator. A cut value still counts as found, while a missing
  // one empties the buffer instead of leaving the old text.
  char small[3] = "xx";
  EXPECT_TRUE(EnvGetString("MailServer", small, sizeof small));
  EXPECT_STREQ(small, "CN");
  EXPECT_FALSE(EnvGetString("Missing", small, sizeof small));
  EXPECT_STREQ(small, "");
}

TEST_F(Settings, ProcessEnvironmentWins) {
  WriteIni("[Notes]\nTarnoDebug=3\nTarnoIconFont=Arial\n");
  plat_test::ScopedEnv debug("TarnoDebug", "5");
  // The variable's name differs in case from the one asked for below and still beats the file's
  // Arial.
  plat_test::ScopedEnv font("TARNOICONFONT", "Verdana");
  EXPECT_EQ(EnvGetLong("TarnoDebug"), 5);
  EXPECT_EQ(Get("TarnoIconFont"), "Verdana");
}

TEST_F(Settings, SetRewritesTheFileSafely) {
  // The name stands twice in different case. Setting it rewrites the first line in place with the
  // new spelling and drops the second, so no old value can come back later.
  WriteIni("[Notes]\nKitType=1\nOther=x\nkittype=old\n");
  ASSERT_EQ(EnvSetString("KITTYPE", "2"), NOERROR);
  ASSERT_EQ(EnvSetString("New", "a=b"), NOERROR);
  EXPECT_EQ(ReadIni(), "[Notes]\nKITTYPE=2\nOther=x\nNew=a=b\n");
  EXPECT_EQ(EnvGetLong("KitType"), 2);
  EXPECT_EQ(Get("new"), "a=b");
  // A null value removes the line, unlike an empty value, which is a setting of its own.
  ASSERT_EQ(EnvSetString("Other", nullptr), NOERROR);
  EXPECT_EQ(Get("Other"), "<absent>");
  EXPECT_EQ(ReadIni(), "[Notes]\nKITTYPE=2\nNew=a=b\n");

  // Such names could not be read back as written: "=" would end the name early, a line break would
  // start a new line, outer blanks would be trimmed and "[Notes]" is the section heading.
  const char* bad_names[] = {"", "a=b", "a\nb", " lead", "trail ", "[Notes]"};
  for (const char* name : bad_names) EXPECT_EQ(EnvSetString(name, "1"), ERR_BAD_ARGUMENT) << name;
  EXPECT_EQ(EnvSetString(nullptr, "1"), ERR_BAD_ARGUMENT);
  // A line break in the value would add a second setting to the file, so the whole call is refused
  // and the file stays as it was.
  EXPECT_EQ(EnvSetString("Injected", "1\nTarnoDebug=9"), ERR_BAD_ARGUMENT);
  EXPECT_EQ(ReadIni(), "[Notes]\nKITTYPE=2\nNew=a=b\n");
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir_)) files += entry.is_regular_file();
  EXPECT_EQ(files, 1);  // no temporary file left behind
}

// A process variable of exactly the name asked wins over one that differs
// in case, wherever each stands; otherwise the first that differs only in
// case is taken. A name is never matched by a longer or shorter one.
TEST_F(Settings, ProcessVariablesMatchTheWholeNameExactlyFirst) {
  plat_test::ScopedEnv upper("TARNOPICK", "upper");  // set first, so it comes first
  plat_test::ScopedEnv exact("TarnoPick", "exact");
  plat_test::ScopedEnv longer("TarnoPickLonger", "longer");
  struct Case {
    const char* name;
    const char* value;
  };
  // "tarnopick" equals neither variable exactly, so the first that differs only in case answers
  // with "upper".
  const Case cases[] = {
      {"TarnoPick", "exact"},         {"TARNOPICK", "upper"},          {"tarnopick", "upper"},
      {"TarnoPickLonger", "longer"},  {"TARNOPICKLONGER", "longer"},   {"TarnoPic", "<absent>"},
      {"TarnoPickLong", "<absent>"},  {"TarnoPickLongerStill", "<absent>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.name), c.value) << c.name;
}

TEST_F(Settings, FollowsTheFileAndTheDataDirectory) {
  EXPECT_EQ(Get("KitType"), "<absent>");
  ASSERT_EQ(EnvSetString("KitType", "2"), NOERROR);  // creates the file
  EXPECT_EQ(ReadIni(), "[Notes]\nKitType=2\n");
  WriteIni("[Notes]\nKitType=17\n");  // changed behind our back
  EXPECT_EQ(EnvGetLong("KitType"), 17);
  // This text is as long as the one before, so the file's size does not give the change away; the
  // loop allows up to three seconds for it to be noticed.
  WriteIni("[Notes]\nKitType=18\n");  // seen within a second
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (EnvGetLong("KitType") != 18 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(EnvGetLong("KitType"), 18);

  // This folder does not exist yet: reads there give 0, and the first write has to create both
  // folder and file.
  const fs::path other = dir_ / "other";
  plat_test::ScopedEnv moved("NOTES_DATA_DIR", other.c_str());
  EXPECT_EQ(LogPath(), (other / "log.txt").string());
  EXPECT_EQ(EnvGetLong("KitType"), 0);
  ASSERT_EQ(EnvSetString("KitType", "4"), NOERROR);  // creates the folder too
  EXPECT_EQ(EnvGetLong("KitType"), 4);
  // Dropping what is held in memory must not lose the value, which shows that it reached the new
  // file.
  EnvReload();
  EXPECT_EQ(EnvGetLong("KitType"), 4);
}

// Each thread keeps its own copy of the settings; a setting written on one
// thread is what every other thread reads next.
TEST_F(Settings, AWriteIsSeenByEveryThreadAtOnce) {
  ASSERT_EQ(EnvSetString("KitType", "1"), NOERROR);
  std::atomic<int> step{0};
  long before = -1, after = -1;
  // The reader asks once before the write, so it already holds the old settings when the value
  // changes. Step 1 says that this read is done and step 2 that the write is, which fixes the
  // order without sleeping.
  std::thread reader([&] {
    before = EnvGetLong("KitType");
    step = 1;
    while (step != 2) std::this_thread::yield();
    after = EnvGetLong("KitType");
  });
  while (step != 1) std::this_thread::yield();
  EXPECT_EQ(EnvSetString("KitType", "2"), NOERROR);
  step = 2;
  // Joining comes before the checks, since before and after are plain variables written by the
  // other thread.
  reader.join();
  EXPECT_EQ(before, 1);
  EXPECT_EQ(after, 2);
  EXPECT_EQ(EnvGetLong("KitType"), 2);
}

TEST_F(Settings, UnwritableFileGivesIoError) {
  const fs::path file = dir_ / "plain-file";
  std::ofstream(file) << "x";
  // A path below a regular file can never become a folder, so the write fails whatever rights the
  // user has.
  plat_test::ScopedEnv moved("NOTES_DATA_DIR", (file / "sub").c_str());
  EXPECT_EQ(EnvSetString("KitType", "2"), ERR_IO);
}

TEST_F(Settings, LogAppendsStampedLines) {
  EXPECT_EQ(LogPath(), (dir_ / "log.txt").string());
  LogWrite(ERR_CORRUPT_VALUE, "first entry");
  // Each of the three line-break characters turns into one blank, hence the two blanks after
  // "lines" below; an entry thus stays on one line.
  LogWrite(0, "two\nlines\r\n");
  const std::string log = plat_test::ReadFile(dir_ / "log.txt");
  // "YYYY-MM-DD hh:mm:ss " is 20 characters; digits where the shape has 9s.
  auto stamped = [](const std::string& line, const std::string& rest) {
    const std::string shape = "9999-99-99 99:99:99 ";
    // Lengths are compared first so that the loop never indexes past the end of the line.
    if (line.size() != shape.size() + rest.size()) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
      // The cast matters because isdigit is undefined for negative char values.
      if (shape[i] == '9' ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != shape[i]) {
        return false;
      }
    }
    return line.compare(shape.size(), rest.size(), rest) == 0;
  };
  const size_t first_end = log.find('\n');
  ASSERT_NE(first_end, std::string::npos);
  EXPECT_TRUE(stamped(log.substr(0, first_end + 1), "[607] first entry\n")) << log;
  EXPECT_TRUE(stamped(log.substr(first_end + 1), "[0] two lines  \n")) << log;
}

TEST(HostMessage, HandlerAnswersOrZeroWithoutOne) {
  SetHostMessageHandler(nullptr);
  EXPECT_EQ(ShowHostMessage("hello", 6), 0);
  // These are static because a lambda passed as a plain function pointer cannot capture locals.
  static std::string seen;
  static uint16_t seen_style = 0;
  SetHostMessageHandler([](const char* text, uint16_t style) -> STATUS {
    seen = text;
    seen_style = style;
    return 42;
  });
  EXPECT_NE(GetHostMessageHandler(), nullptr);
  EXPECT_EQ(ShowHostMessage("TARNO: hello", 6), 42);
  EXPECT_EQ(seen, "TARNO: hello");
  EXPECT_EQ(seen_style, 6);
  // The handler is shared by the process, so it is taken out again before other tests run.
  SetHostMessageHandler(nullptr);
  EXPECT_EQ(GetHostMessageHandler(), nullptr);
}

TEST(ProcessServices, TempDirectoryFromTheEnvironment) {
  struct Case {
    const char* tmpdir;
    const char* tmp;
    const char* temp;
    // TMPDIR goes before TMP and TMP before TEMP. An empty variable counts as unset, and a slash
    // is added only where the value has none at its end.
    const char* expected;
  } cases[] = {{"/a/b", "/c", "/d", "/a/b/"},
               {"", "/c/", "/d", "/c/"},
               {nullptr, nullptr, "/d", "/d/"},
               {nullptr, nullptr, nullptr, "/tmp/"}};
  for (const auto& c : cases) {
    plat_test::ScopedEnv a("TMPDIR", c.tmpdir), b("TMP", c.tmp), d("TEMP", c.temp);
    EXPECT_EQ(TempDirectory(), c.expected);
  }
}

TEST(ProcessServices, DelayWaitsAtLeastItsUnits) {
  const auto start = std::chrono::steady_clock::now();
  Delay(20);
  // Only the lower bound is checked, since a busy machine may wake the thread much later.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}
