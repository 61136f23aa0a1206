// The run verb as a user meets it: what a script's requests do, what the
// run says when something fails, and that nothing is lost without a word.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/host/host_run.h"
#include "tests/support/temp_dir.h"

namespace {

using hosttest::HostRun;
using hosttest::Quoted;
using hosttest::RunHost;

class HostRunTest : public testsupport::DataDirTest {
 protected:
  // Writes the script into the data directory; its quoted path.
  std::string Script(const std::string& name, const std::string& text) const {
    const std::string path = data_dir().File(name);
    std::ofstream(path) << text;
    return Quoted(path);
  }
  // Runs a script on the demo's document.
  HostRun RunScript(const std::string& text, const std::string& options = "", const std::string& env = "") const {
    return RunHost(data_dir(), "run " + options + " " + Script("script.json", text), env);
  }
};

size_t Lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }

constexpr const char* kReadBody = R"({"jsonrpc": "2.0", "method": "rtc.GetUnformattedText", "id": "text"})";

TEST_F(HostRunTest, TheDemoDocumentKeepsWhatASavedRunWrote) {
  HostRun saved = RunScript(
      R"({"jsonrpc": "2.0", "method": "rtc.AppendText", "params": ["Saved by the first run"], "id": 1})", "--save");
  ASSERT_EQ(saved.exit_code, 0) << saved.err << saved.out;
  HostRun read = RunScript(kReadBody);
  ASSERT_EQ(read.exit_code, 0) << read.err << read.out;
  EXPECT_NE(read.out.find("Saved by the first run"), std::string::npos) << read.out;
  // A run without --save changes nothing stored.
  HostRun unsaved = RunScript(R"({"jsonrpc": "2.0", "method": "rtc.AppendText", "params": ["Not kept"], "id": 1})");
  ASSERT_EQ(unsaved.exit_code, 0) << unsaved.err;
  EXPECT_EQ(RunScript(kReadBody).out, read.out);
}

// A disk that fills up: the file size limit of the shell (in blocks of 512
// bytes; the signal it sends is ignored, so writes past it fail as on a full
// disk).
std::string FullDiskAt(off_t bytes) {
  return "ulimit -f " + std::to_string(bytes / 512 + 1) + "; trap '' XFSZ;";
}

TEST_F(HostRunTest, ASaveThatFailsFailsTheRunAndSaysWhy) {
  HostRun first = RunScript(kReadBody);
  ASSERT_EQ(first.exit_code, 0) << first.err;
  struct stat database {};
  ASSERT_EQ(stat(data_dir().File("demo.nsf").c_str(), &database), 0);
  // Enough text that the database must grow past twice its size.
  std::string appends = "[";
  const std::string text(60000, 'x');
  for (off_t grown = 0; grown < 2 * database.st_size + 65536; grown += off_t(text.size()))
    appends += R"({"jsonrpc": "2.0", "method": "rtc.AppendText", "params": [")" + text + R"("], "id": )" +
               std::to_string(grown) + "},";
  appends.back() = ']';
  HostRun full = RunScript(appends, "--save", FullDiskAt(database.st_size));
  EXPECT_EQ(full.exit_code, 1) << full.err;
  EXPECT_NE(full.err.find("tarno run: the document was not saved: "), std::string::npos) << full.err;
  EXPECT_NE(full.out.find("\"result\": null"), std::string::npos) << "the responses are still shown";
  EXPECT_EQ(RunScript(kReadBody).out, first.out) << "nothing of the failed save is stored";
}

TEST_F(HostRunTest, OutputThatCannotBeWrittenFailsTheVerb) {
  const std::string run = "run " + Script("read.json", kReadBody);
  for (const std::string& verb : {std::string("help"), std::string("demo"), run}) {
    HostRun lost = RunHost(data_dir(), verb + " >/dev/full");
    EXPECT_EQ(lost.exit_code, 1) << verb;
    EXPECT_NE(lost.err.find("tarno: cannot write to standard output"), std::string::npos) << verb << ": " << lost.err;
  }
}

// Requests that used to answer success while nothing happened, and
// messages that said too little.
TEST_F(HostRunTest, RequestsDoWhatTheyAnswerAndFailuresSayWhy) {
  struct Case {
    const char* name;
    const char* script;
    int exit_code;
    std::vector<std::string> shown;  // in the responses
    std::vector<std::string> not_shown;  // a status number comes with its text
  } cases[] = {
      {"params by name",
       R"([{"jsonrpc": "2.0", "method": "rtc.AppendText", "params": {"fontspecs": "Bold", "Text": "given by name"}, "id": 1},
           {"jsonrpc": "2.0", "method": "rtc.GetUnformattedText", "id": 2}])",
       0, {"given by name"}, {"error"}},
      {"an append where nothing is found",
       R"([{"jsonrpc": "2.0", "method": "rtc.ZoomIn", "params": ["Table 9"], "id": 1},
           {"jsonrpc": "2.0", "method": "rtc.AppendText", "params": ["lost"], "id": 2}])",
       1, {"\"result\": null, \"id\": 1", "-32603", "AppendText: ", "(status 546)"}, {}},
      {"a refused source type",
       R"({"jsonrpc": "2.0", "method": "rtc.AppendHTML", "params": ["BOGUS", "<p>x</p>"], "id": 1})",
       1, {"AppendHTML: ", "(status 1028)", "FILE, INLINE, URL"}, {": (status", "AppendHTML (status"}},
  };
  for (const Case& c : cases) {
    HostRun run = RunScript(c.script);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.name << ": " << run.out << run.err;
    for (const std::string& text : c.shown) EXPECT_NE(run.out.find(text), std::string::npos) << c.name << ": " << run.out;
    for (const std::string& text : c.not_shown) EXPECT_EQ(run.out.find(text), std::string::npos) << c.name << ": " << run.out;
  }
}

TEST_F(HostRunTest, ANamedDatabaseThatCannotServeSaysWhyInOneLine) {
  ASSERT_EQ(RunScript(kReadBody).exit_code, 0);
  ASSERT_EQ(mkdir(data_dir().File("folder.nsf").c_str(), 0700), 0);
  const std::string append = R"({"jsonrpc": "2.0", "method": "rtc.AppendText", "params": ["x"], "id": 1})";
  struct Case {
    const char* options;
    int exit_code;
    const char* said;  // on stderr, or in the responses
  } cases[] = {
      {"--db folder.nsf", 1, "it is a folder, not a database file"},
      {"--db missing.nsf", 1, "cannot open the database missing.nsf"},
      {"--db demo.nsf --doc 0x7777", 1, "cannot open note 0x7777"},
      {"--db demo.nsf", 1, "no document is open"},
  };
  for (const Case& c : cases) {
    HostRun run = RunScript(append, c.options);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.options;
    const std::string said = run.err + run.out;
    EXPECT_NE(said.find(c.said), std::string::npos) << c.options << ": " << said;
    EXPECT_LE(Lines(run.err), 1u) << c.options << ": " << run.err;
    EXPECT_EQ(run.err.find("TARNO:"), std::string::npos) << c.options << ": " << run.err;
  }
}

}  // namespace
