// The real notes with layers, layout regions and embedded controls or
// views: every such value renders as well-formed XHTML (xmllint), as HTML
// whose tags balance (html_check.py balance), and every style attribute
// written parses as CSS declarations without an error (tinycss2).
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/render_parts.h"
#include "tests/support/fixtures.h"
#include "tests/support/render_harness.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::Bytes;
using testsupport::FixtureComposite;

// Returns what the command wrote to its standard output, read to the end before pclose waits for
// it. If the pipe cannot be opened, the message returned is not empty, so a caller that expects ""
// fails, and exit_code keeps the caller's value. A command ended by a signal gives -1.
std::string RunCommand(const std::string& command, int* exit_code = nullptr) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "cannot run " + command;
  std::array<char, 4096> buffer{};
  size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  const int status = pclose(pipe);
  if (exit_code) *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

// A high byte of 0xFF belongs to the signature, so AD FF gives 0xFFAD; any other high byte is
// dropped, so DD 06 gives 221.
uint16_t Kind(const Bytes& records, size_t offset) {
  const uint8_t low = records[offset], high = records[offset + 1];
  return high == 0xFF ? static_cast<uint16_t>(0xFF00 | low) : low;
}

// Reads the low byte first: 6C 00 gives 108. The caller makes sure that both bytes exist, which is
// why the reads at offset 4 ask for a length of at least 6.
uint16_t WordAt(const Bytes& records, size_t offset) {
  return static_cast<uint16_t>(records[offset] | records[offset + 1] << 8);
}

// A layer's BEGIN, a layout region, or the hotspot begin of an embedded
// control or view.
bool HoldsPlacedElements(const Bytes& records) {
  for (const auto& [offset, length] : testsupport::RecordSpans(records)) {
    const uint16_t kind = Kind(records, offset);
    if (kind == 221 && length >= 6 && WordAt(records, offset + 4) == 108) return true;
    if (kind == 183) return true;
    if ((kind == 0xFFAD || kind == 0xFFA9) && length >= 6) {
      const uint16_t type = WordAt(records, offset + 4);
      if (type == 19 || type == 28 || type == 35) return true;
    }
  }
  return false;
}

std::string Rendered(const FixtureComposite& body, const std::string& flavour, const std::string& options,
                     const std::string& frame) {
  testsupport::RenderHarness h;
  h.SetComposite(body);
  render_info* c = h.Prepare({flavour, "UseXMLEntities=Yes Translation=Yes Charset=UTF-8 " + options, false,
                              false, "", 1u << 22});
  // The frame goes in ahead of the run and leaves html and head open, so the document is well
  // formed only if the run closes both.
  AppendOutputString(c, kMainOutput, frame.c_str());
  const testsupport::RenderResult r = h.Run();
  EXPECT_TRUE(r.status == 0 || r.status == 546) << r.status;
  return r.output;
}

struct Written {
  std::string xhtml, html;  // the files, quoted, each after a blank
  size_t values = 0;
};

// Writes four files for each value that holds a placed element: two option sets, the second marked
// by an "o" in the name, in both flavours, such as v0.xhtml and v0o.html. Each stream is a
// temporary, closed at the end of its statement, so the files are complete before a checker reads
// them.
Written WriteRenderings(testsupport::TempDataDir& dir) {
  Written w;
  for (const FixtureComposite& body : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    if (!HoldsPlacedElements(body.records)) continue;
    SCOPED_TRACE(body.note->folder + " " + body.item_name);
    for (const char* options : {"", "SupportOutlook=Yes OpenFormElement=Yes"}) {
      const std::string stem = dir.File("v" + std::to_string(w.values) + (*options ? "o" : ""));
      std::ofstream(stem + ".xhtml", std::ios::binary)
          << Rendered(body, "XHTML", options, "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title>");
      std::ofstream(stem + ".html", std::ios::binary)
          << Rendered(body, "HTML", options, "<html><head><title>t</title>");
      w.xhtml += " \"" + stem + ".xhtml\"";
      w.html += " \"" + stem + ".html\"";
    }
    ++w.values;
  }
  return w;
}

const std::string kChecker = std::string(TARNO_SOURCE_DIR) + "/tests/render/html_check.py";

TEST(LayoutFixtures, EveryValueRendersWellFormedAndBalanced) {
  TARNO_REQUIRE_FIXTURES();
  testsupport::TempDataDir dir("layout-fixtures");
  const Written w = WriteRenderings(dir);
  // Without a value the checkers would get no files and the test would say nothing.
  ASSERT_GT(w.values, 0u);
  // xmllint reports problems on standard error, so this is joined to the output that must be
  // empty.
  EXPECT_EQ(RunCommand("xmllint --noout --nonet" + w.xhtml + " 2>&1"), "");
  EXPECT_EQ(RunCommand("python3 \"" + kChecker + "\" balance" + w.html), "");
}

// The Python that has tinycss2, or "".
std::string PythonWithTinycss2() {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    // Set again for each candidate, so a command that could not be started counts as a failure.
    // The first Python that can import the module wins.
    int code = -1;
    RunCommand(std::string(python) + " -c \"import tinycss2\" 2>/dev/null", &code);
    if (code == 0) return python;
  }
  return "";
}

TEST(LayoutFixtures, EveryStyleAttributeParsesAsCSS) {
  TARNO_REQUIRE_FIXTURES();
  const std::string python = PythonWithTinycss2();
  if (python.empty()) GTEST_SKIP() << "tinycss2 is not installed (python3-tinycss2)";
  testsupport::TempDataDir dir("layout-styles");
  const Written w = WriteRenderings(dir);
  ASSERT_GT(w.values, 0u);
  int code = -1;
  EXPECT_EQ(RunCommand(python + " \"" + kChecker + "\" styles" + w.html + w.xhtml, &code), "");
  // A checker that breaks off writes its error to standard error, which is not read here, so empty
  // output alone is not enough.
  EXPECT_EQ(code, 0);
}

}  // namespace
