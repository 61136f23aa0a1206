// The run verb as a user meets it: what a script's requests do, what the
// run says when something fails, and that nothing is lost without a word.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/types.h"
#include "tests/host/host_run.h"
#include "tests/render/elements/picture_records.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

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

// HTML of tables nested `depth` deep.
std::string DeepTables(int depth) {
  std::string html;
  for (int i = 0; i < depth; ++i) html += "<table><tr><td>";
  html += "x";
  for (int i = 0; i < depth; ++i) html += "</td></tr></table>";
  return html;
}

// Requests that used to answer success while nothing happened, and
// messages that said too little.
TEST_F(HostRunTest, RequestsDoWhatTheyAnswerAndFailuresSayWhy) {
  struct Case {
    const char* name;
    std::string script;
    int exit_code;
    std::vector<std::string> shown;  // in the responses
    std::vector<std::string> not_shown;  // a status number comes with its text
  } cases[] = {
      {"params by name",
       R"([{"jsonrpc": "2.0", "method": "rtc.AppendText", "params": {"fontspecs": "Bold", "Text": "given by name"}, "id": 1},
           {"jsonrpc": "2.0", "method": "rtc.GetUnformattedText", "id": 2}])",
       0, {"given by name"}, {"error"}},
      {"a zoom to a part that is not there, and an append after it",
       R"([{"jsonrpc": "2.0", "method": "rtc.ZoomIn", "params": ["Table 9"], "id": 1},
           {"jsonrpc": "2.0", "method": "rtc.AppendText", "params": ["lost"], "id": 2}])",
       1, {"-32602", "ZoomIn: the part ", "Table 9", "was not found (status 546)", "-32021"}, {"\"result\""}},
      {"a refused source type",
       R"({"jsonrpc": "2.0", "method": "rtc.AppendHTML", "params": ["BOGUS", "<p>x</p>"], "id": 1})",
       1, {"-32602", "AppendHTML: ", "(status 1028)", "FILE, INLINE, BodyContext or NONE"},
       {": (status", "AppendHTML (status", "Internal error"}},
      {"a web page, which is not fetched",
       R"({"jsonrpc": "2.0", "method": "rtc.AppendHTML", "params": ["URL", "http://localhost/"], "id": 1})",
       1, {"-32602", "(status 1028)", "FILE, INLINE, BodyContext or NONE"}, {"\"result\""}},
      {"an HTML file that is not there",
       R"({"jsonrpc": "2.0", "method": "rtc.AppendHTML", "params": ["FILE", "/nonexistent/page.html"], "id": 1})",
       1, {"-32602", "The text file cannot be read (status 20029)", "expected the path of an HTML file"},
       {"Internal error"}},
      {"a folder given as an HTML file",
       R"({"jsonrpc": "2.0", "method": "rtc.AppendHTML", "params": ["FILE", "."], "id": 1})",
       1, {"-32602", "The text file cannot be read (status 20029)", "expected the path of an HTML file"},
       {"\"result\""}},
      {"an object where a text is read",
       R"({"jsonrpc": "2.0", "method": "rtc.AppendText", "params": [{"a": 1}], "id": 1})",
       1, {"-32602", "argument 1 (Text) must be a text"}, {"\"result\""}},
      {"bytes that are not HTML",
       R"({"jsonrpc": "2.0", "method": "rtc.AppendHTML", "params": ["FILE", "binary.dat"], "id": 1})",
       1, {"-32602", "(status 257)", "expected HTML text that the parser can read"}, {"Internal error"}},
      {"tables nested past what rich text holds",
       R"({"jsonrpc": "2.0", "method": "rtc.AppendHTML", "params": ["INLINE", ")" + DeepTables(12) + R"("], "id": 1})",
       1, {"-32602", "(status 14409)", "expected HTML whose tables nest at most nine deep"}, {"Internal error"}},
      {"a text longer than one record holds",
       R"({"jsonrpc": "2.0", "method": "rtc.AppendText", "params": [")" + std::string(65000, 'x') + R"("], "id": 1})",
       1, {"-32602", "The rich text writer refused a record", "at most 64,000 bytes"}, {"Unknown error"}},
  };
  // Bytes the HTML parser cannot make a tree of.
  std::ofstream(data_dir().File("binary.dat"), std::ios::binary) << "<o\xAD<";
  for (const Case& c : cases) {
    HostRun run = RunScript(c.script);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.name << ": " << run.out << run.err;
    for (const std::string& text : c.shown) EXPECT_NE(run.out.find(text), std::string::npos) << c.name << ": " << run.out;
    for (const std::string& text : c.not_shown) EXPECT_EQ(run.out.find(text), std::string::npos) << c.name << ": " << run.out;
  }
}

// Each response is printed on a line of its own as it comes; every failure
// adds one line on stderr that says which request failed and why.
TEST_F(HostRunTest, ResponsesComeOnePerLineAndAFailureSaysWhyOnStderr) {
  ASSERT_EQ(RunScript(kReadBody).exit_code, 0) << "the database is made";
  HostRun run = RunScript(R"([{"jsonrpc": "2.0", "method": "rtc.AppendText", "params": ["a"], "id": 1},
      {"jsonrpc": "2.0", "method": "rtc.GetUnformattedText", "id": "text"},
      {"jsonrpc": "2.0", "method": "rtc.NoSuchMethod", "id": 3},
      {"jsonrpc": "2.0", "method": "rtc.AppendText", "params": ["b"], "id": 4}])");
  EXPECT_EQ(run.exit_code, 1);
  ASSERT_EQ(Lines(run.out), 4u) << run.out;
  EXPECT_EQ(run.out.rfind("{\"jsonrpc\":\"2.0\",\"result\": null, \"id\": 1}\n", 0), 0u) << run.out;
  EXPECT_EQ(run.err, "tarno run: request 3 failed: Request method does not exist or is not available: NoSuchMethod\n");

  struct Case {
    const char* script;
    const char* said;  // the line on stderr
  } cases[] = {
      {"{\"jsonrpc\": \"2.0\",\n \"method\": }",
       "tarno run: Error parsing JSON request: the script does not parse at line 2, column 12 (byte 31)\n"},
      {R"({"jsonrpc": "2.0", "method": "rtc.AppendText", "params": [null], "id": "x"})",
       "tarno run: request \"x\" failed: Invalid parameters for request method: AppendText: argument 1 (Text) must be a "
       "text (or a number or truth value, read as its text), not null\n"},
  };
  for (const Case& c : cases) {
    HostRun failed = RunScript(c.script);
    EXPECT_EQ(failed.exit_code, 1) << c.script;
    EXPECT_EQ(failed.err, c.said) << c.script;
  }
}

// A script is one JSON value: requests one per line (as the responses come),
// a word or a bracket after the value, or bytes after a number are refused
// where they begin, and no request runs.
TEST_F(HostRunTest, TextAfterTheScriptsValueFailsWhereItBeginsAndRunsNothing) {
  ASSERT_EQ(RunScript(kReadBody).exit_code, 0) << "the database is made";
  const std::string before = RunScript(kReadBody).out;
  const std::string append = R"({"jsonrpc": "2.0", "method": "rtc.AppendText", "params": ["added"], "id": 1})";
  const std::string several = "several requests go in one array";
  struct Case {
    std::string script;
    std::string place;
    std::string said;
  } cases[] = {
      {append + "\n" + append + "\n", "at line 2, column 1 (byte " + std::to_string(append.size() + 2) + ")",
       several},
      {append + " junk", "at line 1, column " + std::to_string(append.size() + 2), several},
      {"[" + append + "]]]", "at line 1, column " + std::to_string(append.size() + 3), several},
      {"7\x01\xFFjunk", "at line 1, column 2 (byte 2)", several},
      // The library reads a script up to a zero byte: the host refuses it.
      {append + std::string(1, '\0') + append, "at line 1, column " + std::to_string(append.size() + 1),
       "a zero byte is no JSON text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    HostRun run = RunScript(c.script);
    EXPECT_EQ(run.exit_code, 1) << run.out << run.err;
    EXPECT_EQ(run.err.rfind("tarno run: Error parsing JSON request: the script does not parse " + c.place, 0), 0u)
        << run.err;
    EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
    EXPECT_EQ(Lines(run.err), 1u) << run.err;
  }
  EXPECT_EQ(RunScript(kReadBody).out, before);
}

// A request that names a part the item does not have is the one that
// fails, and says which part.
TEST_F(HostRunTest, AZoomToAPartThatIsNotThereFailsThere) {
  ASSERT_EQ(RunScript(kReadBody).exit_code, 0) << "the database is made";
  HostRun run = RunScript(R"([{"jsonrpc": "2.0", "method": "rtc.AppendTable", "params": [1, 1], "id": 1},
      {"jsonrpc": "2.0", "method": "rtc.AppendTable", "params": [1, 1], "id": 2},
      {"jsonrpc": "2.0", "method": "rtc.ZoomIn", "params": ["Table 99"], "id": 3},
      {"jsonrpc": "2.0", "method": "rtc.AppendText", "params": ["lost"], "id": 4}])");
  EXPECT_EQ(run.exit_code, 1);
  ASSERT_EQ(Lines(run.out), 4u) << run.out;
  EXPECT_EQ(run.err.rfind("tarno run: request 3 failed: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("\"Table 99\""), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("not found"), std::string::npos) << run.err;
  EXPECT_NE(run.out.find("\"id\": 4"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("-32021"), std::string::npos) << "the append after it is refused: " << run.out;
}

// A script's GenerateHTML whose HTML passes what an answer can carry says so.
TEST_F(HostRunTest, HtmlTooLongForAnAnswerSaysSo) {
  std::string script = "[";
  for (int i = 0; i < 3; ++i)
    script += R"({"jsonrpc": "2.0", "method": "rtc.AppendText", "params": [")" + std::string(30000, 'x') + R"("]},)";
  script += R"({"jsonrpc": "2.0", "method": "rtc.GenerateHTML", "params": ["", "HTML", ""], "id": 1}])";
  HostRun run = RunScript(script);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.out.find("longer than a script's answer can carry (65,341 bytes)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"code\": -32602"), std::string::npos) << "the caller asked for too much: " << run.out;
  EXPECT_EQ(run.out.find("Out of memory"), std::string::npos) << run.out;
}

// What a run saved into the document survives the demo, which works on a
// document of its own.
TEST_F(HostRunTest, TheDemoKeepsWhatARunSaved) {
  HostRun saved = RunScript(
      R"({"jsonrpc": "2.0", "method": "rtc.AppendText", "params": ["Kept across the demo"], "id": 1})", "--save");
  ASSERT_EQ(saved.exit_code, 0) << saved.err;
  HostRun demo = RunHost(data_dir(), "demo");
  ASSERT_EQ(demo.exit_code, 0) << demo.err;
  HostRun read = RunScript(kReadBody);
  EXPECT_NE(read.out.find("Kept across the demo"), std::string::npos) << read.out;
  EXPECT_EQ(read.out.find("Edited:"), std::string::npos) << "the demo's edit is in its own document: " << read.out;
}

// A script path that is not a readable file fails with words, not an abort.
TEST_F(HostRunTest, AScriptThatCannotBeReadFailsWithWords) {
  ASSERT_EQ(mkdir(data_dir().File("some-folder").c_str(), 0700), 0);
  for (const char* path : {"some-folder/", "missing.json"}) {
    HostRun run = RunHost(data_dir(), std::string("run ") + path);
    EXPECT_EQ(run.exit_code, 1) << path;
    EXPECT_EQ(run.err.rfind(std::string("tarno run: cannot read ") + path + ": ", 0), 0u) << path << ": " << run.err;
    EXPECT_EQ(Lines(run.err), 1u) << run.err;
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

// What a run and a rendering could not do whole is said the same way by
// both: a warning line on stderr, and exit status 3, with the output of
// what could be done. A body cut inside its last record, and a body that
// names an image resource its database does not hold.
TEST_F(HostRunTest, ADamagedItemOrAMissingPictureIsAWarningInRunAsInRender) {
  namespace ts = testsupport;
  ts::CdStream start{ts::PabDefinitionRecord({}), ts::PabReferenceRecord(1), ts::TextRecord("Before the loss")};
  ts::Bytes damaged = start.Records();
  const ts::Bytes cut = ts::RecordWithLength(0xFF85, ts::DefaultHeaderForm(0xFF85), 200, ts::Bytes(6, 'x'));
  damaged.insert(damaged.end(), cut.begin(), cut.end());
  ts::CdStream picture = start;
  picture.Add(picturetest::Graphic()).Add(picturetest::ImageResource("ArchLog.gif"));
  const struct Case {
    const char* name;
    ts::Bytes body;
    const char* script;  // reads what the rendering reads
    const char* warning;
  } cases[] = {
      {"a damaged body", damaged, R"({"jsonrpc": "2.0", "method": "rtc.GetUnformattedText", "id": 1})",
       "warning: the item \"Body\" of note 0x4 is damaged after record 3: "},
      {"a missing picture", picture.Records(),
       R"({"jsonrpc": "2.0", "method": "rtc.GenerateHTML", "params": ["", "HTML", "ImageHandling='DISK' ImageResourceToDisk=Yes ImageDirectory='pictures'"], "id": 1})",
       "warning: The image resource 'ArchLog.gif' is not in the database\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string database = "loss" + std::to_string(n++) + ".nsf";
    {
      ts::TestDatabase db(database);
      ASSERT_EQ(db.AddDocument({ts::ItemSpec{"Body", plat::TYPE_COMPOSITE, 0, c.body}}), 4u);
    }
    const std::string out = data_dir().File(database + ".html");
    const HostRun rendered = RunHost(data_dir(), "render " + database + " 4 Body " + Quoted(out));
    const HostRun run = RunScript(c.script, "--db " + database + " --doc 4");
    for (const auto& [verb, seen] : {std::pair<std::string, const HostRun&>{"render", rendered}, {"run", run}}) {
      EXPECT_EQ(seen.exit_code, 3) << verb << ": " << seen.err;
      EXPECT_EQ(Lines(seen.err), 1u) << verb << ": " << seen.err;
      EXPECT_EQ(seen.err.rfind("tarno " + verb + ": " + c.warning, 0), 0u) << verb << ": " << seen.err;
    }
    EXPECT_NE(hosttest::ReadFile(out).find("Before the loss"), std::string::npos);
    EXPECT_NE(run.out.find("Before the loss"), std::string::npos) << run.out;
  }
}

// An append to an item whose records are damaged fails, and its answer
// (and so the run's line on stderr) says that the item is damaged, and
// where, as the warning of a run whose requests all succeed says it.
TEST_F(HostRunTest, AnAppendToADamagedItemSaysTheItemIsDamaged) {
  namespace ts = testsupport;
  ts::Bytes damaged =
      ts::CdStream{ts::PabDefinitionRecord({}), ts::PabReferenceRecord(1), ts::TextRecord("Before the loss")}.Records();
  const ts::Bytes cut = ts::RecordWithLength(0xFF85, ts::DefaultHeaderForm(0xFF85), 200, ts::Bytes(6, 'x'));
  damaged.insert(damaged.end(), cut.begin(), cut.end());
  {
    ts::TestDatabase db("damaged.nsf");
    ASSERT_EQ(db.AddDocument({ts::ItemSpec{"Body", plat::TYPE_COMPOSITE, 0, damaged}}), 4u);
  }
  const HostRun run = RunScript(R"({"jsonrpc": "2.0", "method": "rtc.AppendText", "params": ["more"], "id": 1})",
                                "--db damaged.nsf --doc 4");
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.out.find("the item \\\"Body\\\" is damaged after record 3: "), std::string::npos) << run.out;
  EXPECT_EQ(run.err.rfind("tarno run: request 1 failed: ", 0), 0u) << run.err;
  EXPECT_NE(run.err.find("the item \"Body\" is damaged after record 3: "), std::string::npos) << run.err;
  EXPECT_EQ(Lines(run.err), 1u) << run.err;
}

// `tarno help methods` lists what a script can call, and the README points
// to it and names no method as answering a value that it does not list.
TEST_F(HostRunTest, HelpMethodsListsWhatAScriptCanCallAsTheReadmeSays) {
  const HostRun help = RunHost(data_dir(), "help methods");
  ASSERT_EQ(help.exit_code, 0) << help.err;
  EXPECT_EQ(help.err, "");
  EXPECT_NE(help.out.find("\n  AppendText(Text, FontSpecs)\n"), std::string::npos) << help.out;
  EXPECT_EQ(help.out.find("AppendLink"), std::string::npos) << help.out;
  const std::string readme = hosttest::ReadFile(TARNO_SOURCE_DIR "/README.md");
  EXPECT_NE(readme.find("`tarno help methods`"), std::string::npos);
  EXPECT_NE(readme.find("such as AppendLink"), std::string::npos);
  const std::string lead = "a method that answers a value (";
  const size_t from = readme.find(lead);
  ASSERT_NE(from, std::string::npos);
  std::string names = readme.substr(from + lead.size(), readme.find(')', from) - from - lead.size());
  std::replace(names.begin(), names.end(), '\n', ' ');
  std::istringstream words(names);
  size_t named = 0;
  for (std::string word; words >> word; ++named) {
    if (word.back() == ',') word.pop_back();
    EXPECT_NE(help.out.find("\n  " + word + "("), std::string::npos) << word << " is not listed:\n" << help.out;
  }
  EXPECT_GT(named, 5u) << names;
  // A name that a property takes first is listed as the property.
  EXPECT_NE(readme.find("reaches the property UnformattedText"), std::string::npos);
  EXPECT_TRUE(std::regex_search(help.out, std::regex("\n  UnformattedText +get, set\n"))) << help.out;
  EXPECT_EQ(help.out.find("GetUnformattedText("), std::string::npos) << help.out;
  // So are the methods of the demo script.
  const std::string demo = hosttest::ReadFile(TARNO_SOURCE_DIR "/host/scripts/demo.json");
  for (size_t at = demo.find("\"rtc."); at != std::string::npos; at = demo.find("\"rtc.", at + 1)) {
    const std::string method = demo.substr(at + 5, demo.find('"', at + 5) - at - 5);
    const bool property = method.rfind("get", 0) == 0 || method.rfind("set", 0) == 0;
    EXPECT_NE(help.out.find(property ? "\n  " + method.substr(3) + " " : "\n  " + method + "("), std::string::npos)
        << method;
  }
}

}  // namespace

namespace {

// Trace lines that the library shows above debug level 1 are shown as they
// come and are no warnings: a whole rendering or run still exits 0.
TEST_F(HostRunTest, TraceLinesAreShownButAreNoWarnings) {
  namespace ts = testsupport;
  ts::CdStream body{ts::PabDefinitionRecord({}), ts::PabReferenceRecord(1), ts::TextRecord("Whole")};
  {
    ts::TestDatabase db("traced.nsf");
    ASSERT_EQ(db.AddDocument({ts::ItemSpec{"Body", plat::TYPE_COMPOSITE, 0, body.Records()}}), 4u);
  }
  const std::string out = data_dir().File("traced.html");
  const HostRun rendered = RunHost(data_dir(), "render traced.nsf 4 Body " + Quoted(out), "TarnoDebug=2");
  EXPECT_EQ(rendered.exit_code, 0) << rendered.err;
  EXPECT_NE(rendered.err.find("tarno: ProcessXMLStream"), std::string::npos) << rendered.err;
  EXPECT_EQ(rendered.err.find("warning"), std::string::npos) << rendered.err;
}

}  // namespace
