/*
 * Runs the host program by verb and arguments in a temporary data directory and checks its exit
 * status, its two output streams and the files it leaves. The demo verb makes demo.nsf, which the
 * render verb's first test then names, so that test runs the demo first. One test also opens the
 * database itself and compares the stored records one by one. Rendered files go on to xmllint or a
 * tag balance script, and the run verb's answers to jq where it is installed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/composite.h"
#include "platform/database.h"
#include "tests/host/host_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using hosttest::FileExists;
using hosttest::HostRun;
using hosttest::Quoted;
using hosttest::ReadFile;
using hosttest::RunHost;

// The bytes are the whole record, header included, so the offsets in the tests count from the
// record's start. In a text record the text begins at 8, after four bytes of header and four of
// font.
struct SeenRecord {
  uint16_t signature;
  std::string bytes;
};

// The context must point to a vector of SeenRecord, as the cast is not checked. The length is
// passed on so that zero bytes inside a record are kept.
[[nodiscard]] plat::STATUS KeepRecord(void* ctx, const char* record, uint16_t signature, uint32_t length) {
  static_cast<std::vector<SeenRecord>*>(ctx)->push_back({signature, std::string(record, length)});
  return 0;
}

[[nodiscard]] plat::STATUS KeepNoteId(void* ctx, plat::NOTEID id, uint16_t) {
  static_cast<std::vector<plat::NOTEID>*>(ctx)->push_back(id);
  return 0;
}

class HostDemoTest : public testsupport::DataDirTest {};

// The demo runs twice before the records are read, so the exact record count also shows that the
// second run appended nothing.
TEST_F(HostDemoTest, StoresOneDocumentWithARichTextBodyAndListsIt) {
  HostRun first = RunHost(data_dir(), "demo");
  ASSERT_EQ(first.exit_code, 0) << first.err;
  EXPECT_NE(first.err.find("created demo.nsf"), std::string::npos) << first.err;
  EXPECT_NE(first.out.find("Database \"Tarno demo\""), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("1 note, 2 items"), std::string::npos) << first.out;
  // A second run reuses the database and its document.
  HostRun second = RunHost(data_dir(), "demo");
  ASSERT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(second.err, "");
  EXPECT_NE(second.out.find("1 note, 2 items"), std::string::npos) << second.out;

  plat::DBHANDLE db = 0;
  ASSERT_EQ(plat::DbOpen("demo.nsf", &db), 0);
  std::vector<plat::NOTEID> ids;
  ASSERT_EQ(plat::DbScanNotes(db, plat::NOTE_CLASS_DOCUMENT, &KeepNoteId, &ids), 0);
  ASSERT_EQ(ids.size(), 1u);
  std::vector<SeenRecord> records;
  {
    testsupport::OpenNote note(db, ids[0]);
    ASSERT_EQ(plat::CompositeEnumerateItems(note.handle(), "Body", &KeepRecord, &records), 0);
  }
  plat::DbClose(db);

  // The stored body, then what the library added: a text run with a font
  // of its own in front of the second paragraph's text (BEGIN, text, colour,
  // END), and two appended paragraphs, each with a new definition and a
  // text run in its font.
  const uint16_t expected[] = {0xFF82, 131, 0xFF85, 129, 131, 221, 0xFF85, 210, 222, 0xFF85,
                               129, 131, 0xFF85,
                               129, 0xFF82, 131, 0xFF85, 221, 0xFF85, 210, 222,
                               129, 0xFF82, 131, 0xFF85, 221, 0xFF85, 210, 222};
  // Stops here on a wrong count, because the checks below index records up to 26 directly.
  ASSERT_EQ(records.size(), std::size(expected));
  for (size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    const std::string& r = records[i].bytes;
    EXPECT_EQ(records[i].signature, expected[i]);
    // Leaves out 5 to 8, the edited run with a font of its own. With the limit of 13 below, the
    // font check covers the body's own text runs at 2, 9 and 12.
    const bool stored = i < 5 || i >= 9;
    if (expected[i] == 0xFF82 && i == 0) {
      EXPECT_EQ(r.size(), 70u);
      // The length is given because the literal would otherwise end at its zero byte; ID 1 is
      // stored low byte first.
      EXPECT_EQ(r.substr(4, 2), std::string("\x01\x00", 2));  // definition ID 1
    }
    if (expected[i] == 131 && i < 13) {
      // This record's header is two bytes long where the definition's has four, so the ID stands
      // at 2.
      EXPECT_EQ(r.substr(2, 2), std::string("\x01\x00", 2));  // refers to ID 1
    }
    if (expected[i] == 0xFF85 && stored && i < 13) {
      EXPECT_GT(r.size(), 8u);
      // The four bytes are face, attribute bits, colour and size. The checks further down read the
      // same layout: byte 5 for bold (bit 0) and italic (bit 1), byte 7 for the points.
      EXPECT_EQ(r.substr(4, 4), std::string("\x01\x00\x00\x0A", 4));  // face 1, 10 points
    }
  }
  EXPECT_EQ(records[6].bytes.substr(8), "Edited: ");
  EXPECT_EQ(records[6].bytes[5] & 1, 1) << "bold";
  EXPECT_EQ(records[14].bytes.substr(4, 2), std::string("\x02\x00", 2)) << "a new definition ID";
  EXPECT_EQ(records[15].bytes.substr(2, 2), std::string("\x02\x00", 2));
  EXPECT_EQ(records[18].bytes.substr(8), "This paragraph was appended through Tarno's engine.");
  EXPECT_EQ(records[18].bytes[7], 12) << "12 points";
  EXPECT_EQ(records[26].bytes[5] & 2, 2) << "italic";

  // The host prints the text and one line per record, read back.
  EXPECT_NE(second.out.find("  Edited: This Body item holds"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("PABDEFINITION     70"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("\"So was this one, in another font.\""), std::string::npos) << second.out;
}

// The demo adds a table, a field, a button, a link and a layer through the
// chunk's append methods and describes each one.
TEST_F(HostDemoTest, AddsElementsAndPrintsTheirTargetTypes) {
  HostRun run = RunHost(data_dir(), "demo");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_NE(run.out.find("Elements added to elements.nsf:"), std::string::npos) << run.out;
  const char* lines[] = {"  Table 1    found   TargetType Table", "  Field 1    found   TargetType Field",
                         "  Button 1   found   TargetType Button", "  URLLink 1  found   TargetType URLLink",
                         "  Layer 1    found   TargetType Layer"};
  for (const char* line : lines) EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  // A second run makes the elements afresh.
  HostRun again = RunHost(data_dir(), "demo");
  ASSERT_EQ(again.exit_code, 0) << again.err;
  EXPECT_NE(again.out.find(lines[0]), std::string::npos);
  // Had the second run added to the elements of the first, its table would be called Table 2.
  EXPECT_EQ(again.out.find("Table 2"), std::string::npos);
}

TEST_F(HostDemoTest, FailuresEndWithOneLineOnStderrAndANonzeroStatus) {
  std::ofstream(data_dir().File("a-file")) << "not a folder";
  HostRun bad_dir = RunHost(data_dir(), "demo", "NOTES_DATA_DIR=" + Quoted(data_dir().File("a-file")));
  EXPECT_NE(bad_dir.exit_code, 0);
  EXPECT_EQ(bad_dir.err.rfind("tarno demo: ", 0), 0u) << bad_dir.err;
  EXPECT_EQ(std::count(bad_dir.err.begin(), bad_dir.err.end(), '\n'), 1) << bad_dir.err;
  EXPECT_EQ(bad_dir.out, "");

  HostRun unknown = RunHost(data_dir(), "frobnicate");
  // Status 2 stands for a command line the host refuses; 1, in the tests further down, for work
  // that failed.
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_NE(unknown.err.find("unknown verb \"frobnicate\""), std::string::npos) << unknown.err;

  HostRun help = RunHost(data_dir(), "help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("demo"), std::string::npos);
  EXPECT_EQ(help.err, "");
}

// ---- rendering: the demo's files and the render verb

// The checks of a rendered file once the renderer closes its document:
// XHTML passes xmllint without a message, HTML balances its tags. Before
// that (no "</html>"), the frame's start is checked alone.
void CheckRendered(const testsupport::TempDataDir& dir, const std::string& path, bool xhtml) {
  const std::string text = ReadFile(path);
  ASSERT_EQ(text.rfind("<!DOCTYPE html PUBLIC", 0), 0u) << text.substr(0, 200);
  if (text.find("</html>") == std::string::npos) return;
  const std::string out = dir.File("check.txt");
  // The --nonet option keeps xmllint from fetching the DTD over the network, so the check does not
  // depend on a connection.
  const std::string command =
      xhtml ? "xmllint --noout --nonet " + Quoted(path) + " >" + Quoted(out) + " 2>&1"
            : "python3 " + Quoted(std::string(TARNO_SOURCE_DIR) + "/tests/html/parser/tag_balance.py") +
                  " " + Quoted(path) + " >" + Quoted(out) + " 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadFile(out);
  // A checker can exit with 0 and still print a warning, so its output must be empty too.
  EXPECT_EQ(ReadFile(out), "") << path;
}

TEST_F(HostDemoTest, TheDemoRendersItsBodyToHtmlAndXhtml) {
  HostRun run = RunHost(data_dir(), "demo");
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string html = data_dir().File("demo.html");
  const std::string xhtml = data_dir().File("demo.xhtml");
  EXPECT_NE(run.out.find("Rendered " + html + "\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Rendered " + xhtml + "\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Blocks handed to ActOnText: "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Blocks handed to ActOnText: 0"), std::string::npos) << run.out;
  CheckRendered(data_dir(), html, false);
  CheckRendered(data_dir(), xhtml, true);
  // The paragraph the demo edited, as rendered.
  const size_t edited = run.out.find("Edited paragraph: <div");
  ASSERT_NE(edited, std::string::npos) << run.out;
  const std::string line = run.out.substr(edited, run.out.find('\n', edited) - edited);
  EXPECT_NE(line.find("Edited:&nbsp;"), std::string::npos) << line;
  EXPECT_NE(line.find("This Body item holds"), std::string::npos) << line;
  // The line starts with the text found above, so it is longer than six characters and the
  // subtraction cannot wrap around.
  EXPECT_EQ(line.substr(line.size() - 6), "</div>") << line;
}

TEST_F(HostDemoTest, TheRenderVerbWritesAFileOrFailsWithOneLine) {
  ASSERT_EQ(RunHost(data_dir(), "demo").exit_code, 0);
  const std::string out = data_dir().File("out.xhtml");
  HostRun ok = RunHost(data_dir(), "render demo.nsf 4 Body " + Quoted(out) + " XHTML 'UseXMLEntities=Yes'");
  ASSERT_EQ(ok.exit_code, 0) << ok.err;
  EXPECT_EQ(ok.out, out + "\n");
  EXPECT_EQ(ok.err, "");
  CheckRendered(data_dir(), out, true);

  struct Case {
    const char* name;
    std::string args;
  } cases[] = {
      {"missing database", "render missing.nsf 4 Body x.html"},
      {"missing note", "render demo.nsf 7777 Body x.html"},
      {"missing item", "render demo.nsf 4 Nothing x.html"},
      {"not rich text", "render demo.nsf 4 Subject x.html"},
      {"full disk", "render demo.nsf 4 Body /dev/full"},
  };
  // Each case spoils one thing in a command that otherwise works. The device /dev/full opens but
  // refuses every write, which tests a failure that comes only while the output is written.
  for (const Case& c : cases) {
    HostRun bad = RunHost(data_dir(), c.args);
    EXPECT_EQ(bad.exit_code, 1) << c.name;
    EXPECT_EQ(std::count(bad.err.begin(), bad.err.end(), '\n'), 1) << c.name << ": " << bad.err;
    EXPECT_EQ(bad.err.rfind("tarno render: ", 0), 0u) << c.name << ": " << bad.err;
    // The relative name x.html stands for a file in the data directory, and a failed render must
    // leave nothing under it.
    EXPECT_FALSE(FileExists(data_dir().File("x.html"))) << c.name;
  }
  HostRun help = RunHost(data_dir(), "help");
  EXPECT_NE(help.out.find("tarno render <database> <note ID or UNID> <item> <output file>"),
            std::string::npos) << help.out;
}

TEST_F(HostDemoTest, TheRenderVerbOnFixtureNotes) {
  TARNO_REQUIRE_FIXTURES();
  std::vector<std::pair<plat::NOTEID, std::string>> bodies;
  {
    // The block closes the database before the host, a process of its own, opens it.
    testsupport::TestDatabase db("fixtures.nsf");
    for (const testsupport::FixtureComposite& composite :
         testsupport::FixtureComposites(testsupport::FixtureNotes())) {
      if (composite.item_name != "Body" && composite.item_name != "$Body") continue;
      bodies.emplace_back(db.AddNote(composite.note->Spec()), composite.item_name);
      // Four bodies, each rendered in two markups, keep the test at eight runs of the host at
      // most.
      if (bodies.size() == 4) break;
    }
  }
  // Without this, a set of notes with no matching item would pass with nothing rendered.
  ASSERT_FALSE(bodies.empty());
  int n = 0;
  for (const auto& [id, item] : bodies) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%X", id);
    for (bool xhtml : {true, false}) {
      const std::string file = data_dir().File("f" + std::to_string(n++) + (xhtml ? ".xhtml" : ".html"));
      // The item name is quoted because the shell would otherwise take $Body for a variable and
      // pass on something else.
      HostRun run = RunHost(data_dir(), std::string("render fixtures.nsf ") + hex + " " + Quoted(item) + " " +
                                            Quoted(file) + (xhtml ? " XHTML 'UseXMLEntities=Yes'" : " HTML"));
      ASSERT_EQ(run.exit_code, 0) << hex << " " << item << ": " << run.err;
      CheckRendered(data_dir(), file, xhtml);
    }
  }
}


// The demo script beside this test's source: host/scripts/demo.json.
std::string DemoScriptPath() { return std::string(TARNO_SOURCE_DIR) + "/host/scripts/demo.json"; }

// Every response is a JSON-RPC 2.0 response: "jsonrpc", an "id" and either
// a "result" or an "error" with a number code and a text message. False
// without jq (the check is then left out).
bool ShapeChecked(const testsupport::TempDataDir& dir, const std::string& responses, bool* checked) {
  *checked = std::system("command -v jq >/dev/null 2>&1") == 0;
  // A true result therefore says nothing by itself; callers look at the checked flag too.
  if (!*checked) return true;
  const std::string file = dir.path() + "/responses.json";
  std::ofstream(file) << responses;
  // A single response is wrapped in an array, so both forms take the same test. {"jsonrpc": "2.0",
  // "result": 1, "id": 4} passes, while an empty array fails on its length. The filter stands in
  // single quotes in the command and must not contain one.
  const std::string shape =
      "(if type == \"array\" then . else [.] end) | length > 0 and all(.[]; .jsonrpc == \"2.0\" and has(\"id\") "
      "and ((has(\"result\") and (has(\"error\") | not)) or (.error.code | type == \"number\") and "
      "(.error.message | type == \"string\")))";
  // The first jq asks whether the text parses, the second for the shape; -e turns a false or null
  // result into a nonzero status.
  return std::system(("jq -e . " + Quoted(file) + " >/dev/null && jq -e '" + shape + "' " + Quoted(file) +
                      " >/dev/null").c_str()) == 0;
}

TEST_F(HostDemoTest, TheRunVerbRunsTheDemoScriptOnTheDemoDocument) {
  HostRun run = RunHost(data_dir(), "run " + Quoted(DemoScriptPath()));
  ASSERT_EQ(run.exit_code, 0) << run.err << run.out;
  EXPECT_NE(run.out.find("\"result\": \"Written by a script\", \"id\": 4"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("<table"), std::string::npos) << run.out;
  bool checked = false;
  EXPECT_TRUE(ShapeChecked(data_dir(), run.out, &checked)) << run.out;
  if (!checked) std::fprintf(stderr, "jq is not installed: the responses' shape is not checked\n");
  // Without --save the document keeps its body: a second run answers the same.
  HostRun again = RunHost(data_dir(), "run " + Quoted(DemoScriptPath()));
  EXPECT_EQ(again.out, run.out);
}

TEST_F(HostDemoTest, TheRunVerbFailsOnABadScriptOrAnErrorResponse) {
  const std::string bad = data_dir().path() + "/bad.json";
  // The text breaks off after the colon, and -32700 is JSON-RPC's code for a parse error.
  std::ofstream(bad) << "{\"method\": ";
  HostRun unparsed = RunHost(data_dir(), "run " + Quoted(bad));
  EXPECT_EQ(unparsed.exit_code, 1);
  EXPECT_NE(unparsed.out.find("-32700"), std::string::npos) << unparsed.out;
  const std::string unknown = data_dir().path() + "/unknown.json";
  // This script parses but names a method that is not known, so the answer is an error response,
  // and the exit status has to tell of it as well.
  std::ofstream(unknown) << R"({"method": "rtc.AppendTxt", "params": ["x"], "id": "u"})";
  // The dash makes the host read the script from standard input, which the shell redirects from
  // the file.
  HostRun failed = RunHost(data_dir(), "run - < " + Quoted(unknown));
  EXPECT_EQ(failed.exit_code, 1);
  bool checked = false;
  EXPECT_TRUE(ShapeChecked(data_dir(), failed.out, &checked)) << failed.out;
  EXPECT_NE(failed.out.find("AppendTxt"), std::string::npos) << failed.out;
  HostRun usage = RunHost(data_dir(), "run --doc 4 x.json");
  EXPECT_EQ(usage.exit_code, 2);
}

}  // namespace
