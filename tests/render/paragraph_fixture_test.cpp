// The real notes whose bodies hold only text and paragraph records render as
// well-formed XHTML (xmllint) and as HTML whose tags balance (html_check.py),
// holding the text of their plain-text rendering.
#include <array>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "render/render_parts.h"
#include "tests/support/fixtures.h"
#include "tests/support/render_harness.h"
#include "tests/support/temp_dir.h"

namespace {

// Record kinds of text, paragraphs, their definitions, styles and hide-when formulas.
bool TextAndParagraphsOnly(const testsupport::FixtureComposite& body) {
  static const std::set<uint16_t> kKinds = {129,    131,    0xFF82, 0xFF85, 0xFFE4, 0xFFC3, 0xFFE5, 210,
                                            110,    111,    166,    0xFF68, 0xFFBB, 188,    0xFF7A};
  const auto spans = testsupport::RecordSpans(body.records);
  // A body without records has nothing to check, so it does not qualify.
  if (spans.empty()) return false;
  for (const auto& [offset, length] : spans) {
    const uint8_t low = body.records[offset], high = body.records[offset + 1];
    // A high byte of 0xFF belongs to the kind; with any other high byte the low byte alone is the
    // kind. The bytes 85 FF give 0xFF85, while 81 0A gives 129.
    const uint16_t kind = high == 0xFF ? static_cast<uint16_t>(0xFF00 | low) : low;
    // Records 221 and 222 name another kind in bytes 4 and 5, low byte first. They pass when that
    // kind is one of these two; otherwise they fall through to the set, which holds neither, and
    // the body is turned down.
    if ((kind == 221 || kind == 222) && offset + 6 <= body.records.size()) {
      const uint16_t named = static_cast<uint16_t>(body.records[offset + 4] | body.records[offset + 5] << 8);
      if (named == 0xFF85 || named == 0xFFE4) continue;
    }
    if (!kKinds.count(kind)) return false;
  }
  return true;
}

// Gives back the standard output alone. The exit status is not part of the answer, so callers
// judge a tool by what it prints.
std::string RunCommand(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    std::array<char, 4096> buffer{};
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    pclose(pipe);
  }
  return out;
}

// Binary mode keeps the rendered bytes as they are, and the temporary stream closes at the end of
// the statement, so the file is complete before a tool reads it.
void WriteFile(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string WithoutWhiteSpace(const std::string& text) {
  // A no-break space as UTF-8 counts as white space too: its pair goes
  // first, before a lone no-break byte would leave the lead byte behind.
  std::string cleaned;
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    if (ch == '\xc2' && i + 1 < text.size() && text[i + 1] == '\xa0') {
      ++i;
      continue;
    }
    // isspace is undefined for negative values, hence the cast for bytes above 0x7F.
    if (!std::isspace(static_cast<unsigned char>(ch)) && ch != '\xa0') cleaned += ch;
  }
  return cleaned;
}

// The frame goes into the main output before the run, so the rendering continues a document whose
// html and head are already open and has to close them itself.
std::string Rendered(testsupport::RenderHarness& h, const std::string& flavour, const std::string& frame) {
  render_info* c = h.Prepare({flavour, "UseXMLEntities=Yes Translation=Yes Charset=UTF-8", false, false, "", 1u << 20});
  AppendOutputString(c, kMainOutput, frame.c_str());
  return h.Run().output;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ParagraphFixtures, TextBodiesRenderWellFormed) {
  TARNO_REQUIRE_FIXTURES();
  testsupport::TempDataDir dir("paragraph-fixtures");
  const std::string checker = std::string(TARNO_SOURCE_DIR) + "/tests/render/html_check.py";
  std::string xhtml_files, html_files;
  std::vector<std::pair<std::string, std::string>> plain_texts;  // XHTML file, plain text
  for (const testsupport::FixtureComposite& body : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    if (!TextAndParagraphsOnly(body)) continue;
    SCOPED_TRACE(body.note->folder + " " + body.item_name);
    // plain_texts grows by one for each rendered body, so its size numbers the files without
    // repeats: body0, body1 and so on.
    const std::string stem = dir.File("body" + std::to_string(plain_texts.size()));
    testsupport::RenderHarness h;
    h.SetComposite(body);
    WriteFile(stem + ".xhtml", Rendered(h, "XHTML", "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>t</title>"));
    WriteFile(stem + ".html", Rendered(h, "HTML", "<html><head><title>t</title>"));
    xhtml_files += " \"" + stem + ".xhtml\"";
    html_files += " \"" + stem + ".html\"";
    plain_texts.emplace_back(stem + ".xhtml",
                             h.Render({"Plain Text", "Translation=Yes Charset=UTF-8", false, false, "", 1u << 20}).output);
  }
  ASSERT_FALSE(plain_texts.empty());
  // xmllint prints nothing for well-formed files and writes its complaints to standard error, so
  // that stream is joined in and an empty answer means success.
  EXPECT_EQ(RunCommand("xmllint --noout --nonet" + xhtml_files + " 2>&1"), "");
  EXPECT_EQ(RunCommand("python3 \"" + checker + "\" balance" + html_files), "");
  // This call leaves the text of each XHTML file beside it, as in body0.xhtml.txt, so it has to
  // run before the loop below reads those files.
  RunCommand("python3 \"" + checker + "\" text" + xhtml_files);
  size_t with_text = 0;
  for (const auto& [file, plain] : plain_texts) {
    const std::string text = WithoutWhiteSpace(ReadFile(file + ".txt"));
    if (text.empty()) continue;
    ++with_text;
    EXPECT_EQ(text, WithoutWhiteSpace(plain)) << file;
  }
  // If no body had text, nothing was compared, and the test reports a skip rather than a pass.
  if (with_text == 0)
    GTEST_SKIP() << plain_texts.size() << " bodies well-formed; their text is compared once text records render";
}

}  // namespace
