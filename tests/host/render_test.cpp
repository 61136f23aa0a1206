// The host as a user meets it: help and usage, note IDs as the demo prints
// them, failures that say what failed and why, database paths, damaged
// items, and databases the demo did not make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/host.h"
#include "platform/database.h"
#include "platform/note.h"
#include "tests/host/host_run.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using hosttest::FileExists;
using hosttest::HostRun;
using hosttest::Quoted;
using hosttest::ReadFile;
using hosttest::RunHost;
namespace ts = testsupport;

size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// A body of one paragraph holding the text.
ts::ItemSpec TextBody(const std::string& text) {
  return ts::CompositeItem("Body", ts::CdStream{ts::PabDefinitionRecord({}), ts::PabReferenceRecord(1),
                                                ts::TextRecord(text)});
}

std::string UnidText(plat::DBHANDLE db, plat::NOTEID id) {
  ts::OpenNote note(db, id);
  plat::ORIGINATORID oid{};
  ts::CheckStatus(plat::NoteGetHeader(note.handle(), plat::NOTE_OID, &oid), "note OID");
  char text[40];
  std::snprintf(text, sizeof text, "%08X%08X%08X%08X", oid.File.Innards[1], oid.File.Innards[0],
                oid.Note.Innards[1], oid.Note.Innards[0]);
  return text;
}

class HostRenderTest : public ts::DataDirTest {};

std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
  std::vector<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.find(part) != std::string::npos) found.push_back(line);
  }
  return found;
}

TEST(HostNoteNameTest, OnlyWholeNumbersAndUnidsAreNotes) {
  struct Case {
    const char* text;
    bool read;
    plat::NOTEID id;
  } cases[] = {
      {"32", true, 32},          {"0x20", true, 0x20},   {"0X2a", true, 0x2A},     {"4294967295", true, 0xFFFFFFFF},
      {"0xFFFFFFFF", true, 0xFFFFFFFF},                  {"12xyz", false, 0},      {"0x", false, 0},
      {"0xZZ", false, 0},        {"-4", false, 0},       {"4.0", false, 0},        {"", false, 0},
      {" 4", false, 0},          {"4294967296", false, 0}, {"0x100000000", false, 0}, {"N4", false, 0},
      {"20 ", false, 0},
  };
  for (const Case& c : cases) {
    host::NoteName name;
    EXPECT_EQ(host::ParseNoteName(c.text, &name), c.read) << c.text;
    if (!c.read) continue;
    EXPECT_FALSE(name.is_unid) << c.text;
    EXPECT_EQ(name.id, c.id) << c.text;
  }
  host::NoteName unid;
  ASSERT_TRUE(host::ParseNoteName("0123456789abcdefFEDCBA9876543210", &unid));
  EXPECT_TRUE(unid.is_unid);
  EXPECT_EQ(unid.unid.File.Innards[1], 0x01234567u);
  EXPECT_EQ(unid.unid.File.Innards[0], 0x89ABCDEFu);
  EXPECT_EQ(unid.unid.Note.Innards[1], 0xFEDCBA98u);
  EXPECT_EQ(unid.unid.Note.Innards[0], 0x76543210u);
  EXPECT_FALSE(host::ParseNoteName("0123456789abcdefFEDCBA987654321g", &unid));
  EXPECT_EQ(host::NoteIdText(0x20), "0x20");
}

TEST_F(HostRenderTest, HelpPrintsTheUsageAndWrongUsageExitsTwo) {
  for (const char* help : {"help", "-h", "--help"}) {
    HostRun run = RunHost(data_dir(), help);
    EXPECT_EQ(run.exit_code, 0) << help;
    EXPECT_EQ(run.err, "") << help;
    EXPECT_EQ(run.out.rfind("usage: tarno <verb>", 0), 0u) << help << ": " << run.out;
    EXPECT_NE(run.out.find("3 rendered in part"), std::string::npos) << run.out;
  }
  HostRun bare = RunHost(data_dir(), "");
  EXPECT_EQ(bare.exit_code, 2);
  EXPECT_EQ(bare.err.rfind("usage: tarno <verb>", 0), 0u) << "without a verb, the usage: " << bare.err;
  // A verb called the wrong way says what is wrong and how the verb is
  // called, in two lines, not the whole usage.
  const struct {
    const char* args;
    const char* said;  // the first line
  } wrong[] = {
      {"frobnicate", "tarno: unknown verb \"frobnicate\" (tarno help lists the verbs)"},
      {"render demo.nsf 4", "tarno render: too few arguments"},
      {"render demo.nsf 4 Body x.html RTF", "tarno render: unknown output kind \"RTF\" (HTML or XHTML)"},
      {"run --db", "tarno run: --db needs a database"},
      {"run --db demo.nsf --doc", "tarno run: --doc needs a note ID or UNID"},
      {"run --frob x.json", "tarno run: unknown option --frob"},
      {"demo now", "tarno demo: the demo takes no arguments"},
      {"help topics", "tarno help: no help on \"topics\" (tarno help methods lists what a script can call)"},
  };
  for (const auto& w : wrong) {
    HostRun run = RunHost(data_dir(), w.args);
    EXPECT_EQ(run.exit_code, 2) << w.args;
    EXPECT_EQ(run.out, "") << w.args;
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), w.said) << w.args << ": " << run.err;
    EXPECT_LE(Lines(run.err), 2u) << w.args << ": " << run.err;
    EXPECT_NE(run.err.find("tarno help"), std::string::npos) << w.args << ": " << run.err;
    EXPECT_EQ(run.err.find("usage: tarno <verb>"), std::string::npos) << w.args << ": " << run.err;
  }
}

// Note IDs are read as the demo prints them; a decimal ID is decimal.
TEST_F(HostRenderTest, NoteIdsAreReadAsPrintedInDecimalHexOrAsUnids) {
  std::string unid;
  {
    ts::TestDatabase db("ids.nsf");
    plat::NOTEID last = 0;
    for (int i = 0; i < 10; ++i) {
      last = db.AddDocument({TextBody("note " + std::to_string(i))});
    }
    ASSERT_GE(last, 0x20u) << "the notes reach ID 0x20";
    unid = UnidText(db.handle(), 0x20);
  }
  const std::string out = data_dir().File("out.html");
  auto rendered = [&](const std::string& id) {
    std::remove(out.c_str());
    HostRun run = RunHost(data_dir(), "render ids.nsf " + id + " Body " + Quoted(out));
    EXPECT_EQ(run.exit_code, 0) << id << ": " << run.err;
    return ReadFile(out);
  };
  const std::string hex = rendered("0x20");
  EXPECT_EQ(rendered("32"), hex);
  EXPECT_EQ(rendered("0X20"), hex);
  EXPECT_EQ(rendered(unid), hex);
  EXPECT_NE(rendered("20"), hex) << "20 is note twenty, not 0x20";

  for (const char* bad : {"12xyz", "''"}) {
    std::remove(out.c_str());
    HostRun run = RunHost(data_dir(), std::string("render ids.nsf ") + bad + " Body " + Quoted(out));
    EXPECT_EQ(run.exit_code, 2) << bad;
    EXPECT_NE(run.err.find("is not a note ID"), std::string::npos) << bad << ": " << run.err;
    EXPECT_FALSE(FileExists(out)) << bad;
  }
}

TEST_F(HostRenderTest, TheDemoPrintsNoteIdsTheRenderVerbReads) {
  HostRun demo = RunHost(data_dir(), "demo");
  ASSERT_EQ(demo.exit_code, 0) << demo.err;
  // The note column of the document's first row: "  0x4  document  Subject ...".
  const std::vector<std::string> rows = LinesWith(demo.out, "  document  ");
  ASSERT_EQ(rows.size(), 1u) << demo.out;
  std::istringstream row(rows[0]);
  std::string id;
  row >> id;
  ASSERT_EQ(id.rfind("0x", 0), 0u) << rows[0];
  HostRun run = RunHost(data_dir(), "render demo.nsf " + id + " Body " + Quoted(data_dir().File("d.html")));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The output kind is read in any case.
  for (const char* kind : {"html", "Xhtml"}) {
    HostRun lower = RunHost(data_dir(), "render demo.nsf " + id + " Body " + Quoted(data_dir().File("l.html")) + " " + kind);
    EXPECT_EQ(lower.exit_code, 0) << kind << ": " << lower.err;
  }
}

// Each failure names the part that failed, the status number and its text.
TEST_F(HostRenderTest, FailuresSayWhichPartFailedAndWhy) {
  std::string unknown_unid(32, 'A');
  {
    ts::TestDatabase db("one.nsf");
    ASSERT_EQ(db.AddDocument({TextBody("text"), ts::TextItem("Subject", "plain")}), 4u);
  }
  std::ofstream(data_dir().File("empty.nsf")).flush();
  std::ofstream(data_dir().File("junk.nsf")) << "not a database";
  struct Case {
    std::string args;
    std::vector<std::string> said;
  } cases[] = {
      {"missing.nsf 4 Body", {"cannot open the database missing.nsf", "File does not exist (status 602)"}},
      {"empty.nsf 4 Body", {"cannot open the database empty.nsf", "(status 604)"}},
      {"junk.nsf 4 Body", {"cannot open the database junk.nsf", "(status 604)"}},
      {"one.nsf 7777 Body", {"cannot open note 0x1E61 in one.nsf", "Note not found (status 603)"}},
      {"one.nsf " + unknown_unid + " Body", {"cannot find note " + unknown_unid, "(status 603)"}},
      {"one.nsf 4 Nothing", {"note 0x4 has no item \"Nothing\"", "(status 546)"}},
      {"one.nsf 4 Subject", {"the item \"Subject\" of note 0x4 is not rich text (its type is text)"}},
  };
  const std::string out = data_dir().File("x.html");
  for (const Case& c : cases) {
    HostRun run = RunHost(data_dir(), "render " + c.args + " " + Quoted(out));
    EXPECT_EQ(run.exit_code, 1) << c.args;
    EXPECT_EQ(Lines(run.err), 1u) << c.args << ": " << run.err;
    EXPECT_EQ(run.err.rfind("tarno render: ", 0), 0u) << run.err;
    for (const std::string& text : c.said) EXPECT_NE(run.err.find(text), std::string::npos) << text << "\n" << run.err;
    EXPECT_FALSE(FileExists(out)) << c.args;
  }
}

size_t FilesIn(const std::string& folder) {
  size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++files;
  return files;
}

// A rendering that cannot be written whole (the disk fills up midway: the
// shell's file size limit, in blocks of 512 bytes, with its signal ignored)
// fails and leaves the output as it was, with no part file beside it.
TEST_F(HostRenderTest, ARenderingThatCannotBeWrittenWholeLeavesTheFileAsItWas) {
  {
    ts::TestDatabase db("long.nsf");
    ASSERT_EQ(db.AddDocument({TextBody(std::string(40000, '&'))}), 4u);
  }
  const std::string folder = data_dir().File("out");
  ASSERT_TRUE(std::filesystem::create_directory(folder));
  const std::string out = folder + "/x.html";
  std::ofstream(out) << "old";
  // Room for the database's own files, not for the rendering (five bytes
  // for each "&").
  const auto room = std::filesystem::file_size(data_dir().File("long.nsf")) + 65536;
  HostRun full = RunHost(data_dir(), "render long.nsf 4 Body " + Quoted(out),
                         "ulimit -f " + std::to_string(room / 512) + "; trap '' XFSZ;");
  EXPECT_EQ(full.exit_code, 1) << full.err;
  EXPECT_NE(full.err.find("tarno render: cannot write " + out), std::string::npos) << full.err;
  EXPECT_EQ(ReadFile(out), "old");
  EXPECT_EQ(FilesIn(folder), 1u);
  HostRun roomy = RunHost(data_dir(), "render long.nsf 4 Body " + Quoted(out));
  EXPECT_EQ(roomy.exit_code, 0) << roomy.err;
  EXPECT_NE(ReadFile(out).find("&amp;&amp;&amp;"), std::string::npos);
  EXPECT_EQ(FilesIn(folder), 1u);
}

// A name without a folder is in the data directory; a path with a folder is
// taken from the working directory.
TEST_F(HostRenderTest, DatabasePathsAreRelativeToTheWorkingDirectoryOrTheDataDirectory) {
  const std::string data = data_dir().File("data");
  std::filesystem::create_directories(data);
  const std::string env = "NOTES_DATA_DIR=" + Quoted(data);
  ASSERT_EQ(RunHost(data_dir(), "demo", env).exit_code, 0);
  const std::string out = data_dir().File("p.html");
  for (std::string path : {std::string("demo.nsf"), std::string("data/demo.nsf"), std::string("./data/demo.nsf"),
                           std::string("data\\\\demo.nsf"), data + "/demo.nsf"}) {
    HostRun run = RunHost(data_dir(), "render " + Quoted(path) + " 0x4 Body " + Quoted(out), env);
    EXPECT_EQ(run.exit_code, 0) << path << ": " << run.err;
  }
  HostRun wrong = RunHost(data_dir(), "render other/demo.nsf 0x4 Body " + Quoted(out), env);
  EXPECT_EQ(wrong.exit_code, 1);
  EXPECT_NE(wrong.err.find("(" + data_dir().File("other/demo.nsf") + ")"), std::string::npos) << wrong.err;
}

// A body whose last record runs past its end renders what comes before it,
// says so on stderr and exits 3.
TEST_F(HostRenderTest, ADamagedBodyRendersInPartWithAWarning) {
  {
    ts::TestDatabase db("damaged.nsf");
    ts::CdStream records{ts::PabDefinitionRecord({}), ts::PabReferenceRecord(1),
                         ts::TextRecord("Before the damage")};
    ts::Bytes value = records.Records();
    const ts::Bytes cut = ts::RecordWithLength(0xFF85, ts::DefaultHeaderForm(0xFF85), 200, ts::Bytes(6, 'x'));
    value.insert(value.end(), cut.begin(), cut.end());
    ASSERT_EQ(db.AddDocument({ts::ItemSpec{"Body", plat::TYPE_COMPOSITE, 0, value}}), 4u);
  }
  const std::string out = data_dir().File("d.html");
  HostRun run = RunHost(data_dir(), "render damaged.nsf 4 Body " + Quoted(out));
  EXPECT_EQ(run.exit_code, 3) << run.err;
  EXPECT_EQ(run.out, out + "\n");
  EXPECT_EQ(Lines(run.err), 1u) << run.err;
  EXPECT_NE(run.err.find("warning: the item \"Body\" of note 0x4 is damaged after record 3"), std::string::npos)
      << run.err;
  EXPECT_NE(ReadFile(out).find("Before the damage"), std::string::npos) << ReadFile(out);
}

// The demo keeps away from databases of its names that it did not make.
TEST_F(HostRenderTest, TheDemoLeavesDatabasesItDidNotMakeAsTheyAre) {
  for (const char* name : {"demo.nsf", "elements.nsf"}) {
    ts::TempDataDir dir(name);
    {
      ts::TestDatabase mine(name, "Mine");
      mine.AddDocument({ts::TextItem("Subject", "keep me")});
    }
    HostRun run = RunHost(dir, "demo");
    EXPECT_EQ(run.exit_code, 1) << name;
    EXPECT_NE(run.err.find(std::string(name) + " in " + dir.path() + " was not made by the demo"),
              std::string::npos) << run.err;
    plat::DBHANDLE db = 0;
    ASSERT_EQ(plat::DbOpen(name, &db), 0) << name;
    plat::DbInfo info{};
    EXPECT_EQ(plat::DbGetInfo(db, &info), 0);
    EXPECT_STREQ(info.title, "Mine") << name;
    { ts::OpenNote note(db, 4); }  // the note is still there
    plat::DbClose(db);
  }
}

}  // namespace

namespace {

// `make demo` builds the host alone and lets the build's progress show;
// both it and `make test` start with the set-up.
// The commands `make -n <goal>` lists, or "" when make cannot list them.
std::string MakeListing(const testsupport::TempDataDir& dir, const std::string& goal) {
  const std::string listing = dir.File("make-" + goal + ".txt");
  const std::string command = "env -u MAKEFLAGS -u MAKELEVEL -u MFLAGS make -n -C " + Quoted(TARNO_SOURCE_DIR) + " " + goal + " >" + Quoted(listing) + " 2>&1";
  return std::system(command.c_str()) == 0 ? ReadFile(listing) : "";
}

TEST(HostMakeTest, TheDemoBuildsTheHostAloneAndShowsItsProgress) {
  testsupport::TempDataDir dir("make");
  const std::string demo = MakeListing(dir, "demo");
  if (demo.empty()) GTEST_SKIP() << "make cannot list the commands here";
  EXPECT_EQ(LinesWith(demo, "install-deps.sh").size(), 1u) << demo;
  const std::vector<std::string> demo_builds = LinesWith(demo, "cmake --build");
  ASSERT_EQ(demo_builds.size(), 1u) << demo;
  EXPECT_NE(demo_builds[0].find("--target tarno"), std::string::npos) << demo_builds[0];
  EXPECT_EQ(demo_builds[0].find('>'), std::string::npos) << "the build's output is shown: " << demo_builds[0];
}

// One shell command of a listing: what runs between `&&`, `||`, `;` and `&`
// (outside quotes), with the folder an earlier `cd` of the same line left it
// in ("" when none).
struct ShellCommand {
  std::string text;
  std::string folder;
};

// The word after `word ` in the text (where `word` starts a word), or "" when
// it is not there.
std::string WordAfter(const std::string& text, const std::string& word) {
  size_t at = text.find(word + " ");
  while (at != std::string::npos && at > 0 && std::string(" \t(").find(text[at - 1]) == std::string::npos) {
    at = text.find(word + " ", at + 1);
  }
  if (at == std::string::npos) return "";
  std::istringstream rest(text.substr(at + word.size() + 1));
  std::string next;
  rest >> next;
  return next;
}

// Where the first `&`, `|` or `;` from `start` on stands outside quotes, or
// the line's end: a quoted pattern such as `-R '^(a|b)'` is one word.
size_t OperatorAt(const std::string& line, size_t start) {
  char quote = 0;
  for (size_t at = start; at < line.size(); ++at) {
    const char c = line[at];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '&' || c == '|' || c == ';') {
      return at;
    }
  }
  return line.size();
}

// The listing's lines, continuations joined, cut into commands.
std::vector<ShellCommand> ShellCommands(std::string listing) {
  for (size_t at = listing.find("\\\n"); at != std::string::npos; at = listing.find("\\\n", at)) {
    listing.replace(at, 2, " ");
  }
  std::vector<ShellCommand> commands;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) {
    std::string folder;
    size_t start = 0;
    while (start <= line.size()) {
      const size_t end = OperatorAt(line, start);
      std::string text = line.substr(start, end - start);
      if (!WordAfter(text, "cd").empty()) folder = WordAfter(text, "cd");
      commands.push_back({text, folder});
      start = line.find_first_not_of("&|;", end);
      if (start == std::string::npos) break;
    }
  }
  return commands;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The folder a `cmake -S ... -B <folder>` configures with the option, or "".
std::string ConfiguredWith(const std::vector<ShellCommand>& commands, const std::string& option) {
  for (const ShellCommand& command : commands) {
    if (Has(command.text, "cmake -S") && Has(command.text, option)) return WordAfter(command.text, "-B");
  }
  return "";
}

std::vector<std::string> BuildsOf(const std::vector<ShellCommand>& commands, const std::string& folder) {
  std::vector<std::string> builds;
  for (const ShellCommand& command : commands) {
    if (WordAfter(command.text, "cmake --build") == folder) builds.push_back(command.text);
  }
  return builds;
}

std::vector<std::string> TestRunsIn(const std::vector<ShellCommand>& commands, const std::string& folder) {
  std::vector<std::string> runs;
  for (const ShellCommand& command : commands) {
    const bool ctest = Has(" " + command.text + " ", " ctest ");
    if (ctest && (command.folder == folder || WordAfter(command.text, "--test-dir") == folder)) {
      runs.push_back(command.text);
    }
  }
  return runs;
}

// `make test` builds everything under AddressSanitizer and runs every test;
// the thread tests and the suites that edit, render and export are built and
// run under ThreadSanitizer too, stopping at the first report.
TEST(HostMakeTest, TheTestsRunUnderAddressAndThreadSanitizer) {
  testsupport::TempDataDir dir("make");
  const std::string test = MakeListing(dir, "test");
  if (test.empty()) GTEST_SKIP() << "make cannot list the commands here";
  EXPECT_EQ(LinesWith(test, "install-deps.sh").size(), 1u) << test;
  const std::vector<ShellCommand> commands = ShellCommands(test);
  const std::string asan = ConfiguredWith(commands, "-DTARNO_SANITIZE=ON");
  const std::string tsan = ConfiguredWith(commands, "-DTARNO_TSAN=ON");
  ASSERT_FALSE(asan.empty()) << test;
  ASSERT_FALSE(tsan.empty()) << test;
  ASSERT_NE(asan, tsan) << test;

  const std::vector<std::string> asan_builds = BuildsOf(commands, asan);
  ASSERT_EQ(asan_builds.size(), 1u) << test;
  EXPECT_FALSE(Has(asan_builds[0], "--target")) << "everything is built: " << asan_builds[0];
  const std::vector<std::string> asan_runs = TestRunsIn(commands, asan);
  ASSERT_EQ(asan_runs.size(), 1u) << test;
  EXPECT_FALSE(Has(asan_runs[0], " -R ")) << "every test runs: " << asan_runs[0];

  const std::vector<std::string> tsan_builds = BuildsOf(commands, tsan);
  ASSERT_EQ(tsan_builds.size(), 1u) << test;
  EXPECT_TRUE(Has(tsan_builds[0], "--target")) << tsan_builds[0];
  const std::vector<std::string> tsan_runs = TestRunsIn(commands, tsan);
  ASSERT_EQ(tsan_runs.size(), 1u) << test;
  EXPECT_TRUE(Has(tsan_runs[0], "halt_on_error=1")) << tsan_runs[0];
  const std::vector<std::string> programs = {"test_threads", "test_rtchunk", "test_render", "test_export"};
  for (const std::string& program : programs) {
    EXPECT_TRUE(Has(tsan_builds[0], " " + program)) << program << " is built: " << tsan_builds[0];
    EXPECT_TRUE(Has(tsan_runs[0], program + ":")) << program << "'s suites run: " << tsan_runs[0];
  }
}

}  // namespace
