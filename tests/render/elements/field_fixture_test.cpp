// The real notes whose rich text holds fields, choice lists or cell
// background pictures: each such value renders as well-formed XHTML
// (xmllint) and as HTML whose tags balance (html_check.py), as values and
// as form controls, and every style attribute written parses as CSS
// without an error token (style_check.py, with tinycss2).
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

std::string RunCommand(const std::string& command, int* exit_code = nullptr) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    const int status = pclose(pipe);
    if (exit_code) *exit_code = WEXITSTATUS(status);
  }
  return out;
}

uint16_t Kind(const Bytes& records, size_t offset) {
  const uint8_t low = records[offset], high = records[offset + 1];
  return high == 0xFF ? static_cast<uint16_t>(0xFF00 | low) : low;
}

// The value holds a field, a keyword record or a cell background.
bool HoldsFields(const Bytes& records) {
  for (const auto& [offset, length] : testsupport::RecordSpans(records)) {
    const uint16_t kind = Kind(records, offset);
    if (kind == kSigField || kind == kSigKeywordChoices || kind == kSigCellBackground) return true;
  }
  return false;
}

std::string Rendered(testsupport::RenderHarness& h, const std::string& flavour, const std::string& options,
                     const std::string& frame) {
  render_info* c = h.Prepare({flavour, "UseXMLEntities=Yes Translation=Yes Charset=UTF-8 " + options, false,
                              false, "", 1u << 22});
  AppendOutputString(c, kMainOutput, frame.c_str());
  return h.Run().output;
}

// An interpreter that has tinycss2, or "" when none has.
std::string StyleChecker() {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    int code = -1;
    RunCommand(std::string(python) + " -c \"import tinycss2\" 2>/dev/null", &code);
    if (code == 0) return python;
  }
  return "";
}

// The fieldset tags of the XHTML with an attribute XHTML's fieldset does not
// take (a name, disabled).
std::vector<std::string> FieldsetTagsWithForeignAttributes(const std::string& xhtml) {
  std::vector<std::string> out;
  for (size_t at = xhtml.find("<fieldset"); at != std::string::npos; at = xhtml.find("<fieldset", at + 1)) {
    const std::string tag = xhtml.substr(at, xhtml.find('>', at) - at);
    if (tag.find(" name=") != std::string::npos || tag.find(" disabled=") != std::string::npos) out.push_back(tag);
  }
  return out;
}

TEST(FieldFixtures, EveryValueWithFieldsRendersWellFormedWithValidStyles) {
  TARNO_REQUIRE_FIXTURES();
  testsupport::TempDataDir dir("field-fixtures");
  const std::string scripts = std::string(TARNO_SOURCE_DIR) + "/tests/render/";
  std::string xhtml_files, html_files;
  size_t values = 0;
  for (const FixtureComposite& body : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    if (!HoldsFields(body.records)) continue;
    SCOPED_TRACE(body.note->folder + " " + body.item_name);
    testsupport::RenderHarness h;
    h.SetComposite(body);
    for (const char* options : {"", "OpenFormElement=Yes CSSBorders=Yes"}) {
      const std::string stem = dir.File("v" + std::to_string(values) + (*options ? "f" : "p"));
      const std::string xhtml =
          Rendered(h, "XHTML", options, "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title>");
      std::ofstream(stem + ".xhtml", std::ios::binary) << xhtml;
      EXPECT_EQ(FieldsetTagsWithForeignAttributes(xhtml), std::vector<std::string>{}) << options;
      std::ofstream(stem + ".html", std::ios::binary) << Rendered(h, "HTML", options, "<html><head><title>t</title>");
      xhtml_files += " \"" + stem + ".xhtml\"";
      html_files += " \"" + stem + ".html\"";
    }
    ++values;
  }
  ASSERT_GT(values, 0u);
  EXPECT_EQ(RunCommand("xmllint --noout --nonet" + xhtml_files + " 2>&1"), "");
  EXPECT_EQ(RunCommand("python3 \"" + scripts + "html_check.py\" balance" + html_files), "");
  const std::string python = StyleChecker();
  if (python.empty()) GTEST_SKIP() << "the style attributes are not checked: no Python with tinycss2";
  EXPECT_EQ(RunCommand(python + " \"" + scripts + "style_check.py\"" + html_files + xhtml_files), "");
}

}  // namespace
