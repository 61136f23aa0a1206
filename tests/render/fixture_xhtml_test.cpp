// Every composite value of the real notes, rendered as XHTML the way the
// host renders an item to a file (the chunk's own generation, its fresh
// defaults, a FILE as target), is well-formed XML (xmllint).
#include <array>
#include <cctype>
#include <cstdio>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "tests/support/fixtures.h"
#include "tests/support/render_harness.h"
#include "tests/support/temp_dir.h"

namespace {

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

// Renders the harness's item as XHTML into the file; false when the file
// cannot be made.
bool RenderToFile(testsupport::RenderHarness& h, const std::string& path, const char* options) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  KavelRTChunk* chunk = h.item().DefineChunk("Everything");
  char* text = chunk ? chunk->GenerateHTML(nullptr, "XHTML", options, 0, nullptr, file, nullptr, nullptr, nullptr)
                     : nullptr;
  if (text) {
    std::fputs(text, file);
    h.session().KavelDeallocPtr(text);
  }
  return std::fclose(file) == 0;
}

// xmllint's messages counted by their text (the part after "error : "),
// each with the first file that showed it.
std::string ErrorKinds(const std::string& report) {
  std::map<std::string, std::pair<int, std::string>> kinds;
  size_t at = 0;
  while ((at = report.find("parser error : ", at)) != std::string::npos) {
    const size_t line_start = report.rfind('\n', at) == std::string::npos ? 0 : report.rfind('\n', at) + 1;
    const size_t text = at + 15, end = report.find('\n', at);
    auto& [count, file] = kinds[report.substr(text, end - text)];
    if (count++ == 0) file = report.substr(line_start, report.find(':', line_start) - line_start);
    at = end;
  }
  std::string out;
  for (const auto& [text, seen] : kinds)
    out += std::to_string(seen.first) + " x " + text + " (first in " + seen.second + ")\n";
  return out;
}

TEST(FixtureXhtml, EveryBodyRendersWellFormed) {
  TARNO_REQUIRE_FIXTURES();
  testsupport::TempDataDir dir("fixture-xhtml");
  std::string files, books;
  size_t rendered = 0;
  for (const testsupport::FixtureComposite& body : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    SCOPED_TRACE(body.note->folder + " " + body.item_name);
    testsupport::RenderHarness h;
    h.SetComposite(body);
    std::string stem = body.note->folder + "_" + body.item_name;
    for (char& ch : stem)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    const std::string path = dir.File(stem + ".xhtml");
    ASSERT_TRUE(RenderToFile(h, path, "UseXMLEntities=Yes")) << path;
    files += " \"" + path + "\"";
    const std::string book = dir.File(stem + ".epub");
    h.item().ExportToEPub(book.c_str(), "XHTML", "", 0, nullptr);
    books += " \"" + book + "\"";
    ++rendered;
  }
  ASSERT_GT(rendered, 0u);
  // The pages of each book, written beside it one per line of the listing.
  const std::string pages = RunCommand(
      "python3 -c \"import os,sys,zipfile\nfor b in sys.argv[1:]:\n if not os.path.exists(b): continue\n"
      " z=zipfile.ZipFile(b)\n for n in z.namelist():\n  if n.endswith('.xhtml'):\n"
      "   p=b+'_'+n.replace('/','_')\n   open(p,'wb').write(z.read(n))\n   print(p)\"" + books);
  for (size_t at = 0, end; (end = pages.find('\n', at)) != std::string::npos; at = end + 1)
    files += " \"" + pages.substr(at, end - at) + "\"";
  const std::string report = RunCommand("xmllint --noout --nonet" + files + " 2>&1");
  EXPECT_EQ(ErrorKinds(report), "") << report.substr(0, 4000);
}

}  // namespace
