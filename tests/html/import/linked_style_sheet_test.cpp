// Linked style sheets: the cleaning and hand-over of their text, the chunks
// of package entries, and which links read which files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "format/statuses.h"
#include "html/import/import_context.h"
#include "html/import/linked_style_sheet.h"
#include "tests/html/import/css_test_rules.h"
#include "tests/support/temp_dir.h"

namespace {

// Follows a linked sheet's text from its file to the parsed rules. LinkedSheetFilter drops
// comments, folds blanks and hands the text over rule by rule, and HandOvers records those pieces.
// SplitLinkedSheetEntry cuts a package entry into chunks, which Chunks collects. The last test
// writes real files below a temporary folder and loads them through link elements, checking the
// status and the element rules that result.
std::vector<std::string> HandOvers(const std::vector<std::string>& lines) {
  std::vector<std::string> seen;
  LinkedSheetFilter filter(
      [&](const std::string& text) {
        seen.push_back(text);
        return uint16_t{0};
      },
      "\t\n\r");
  // The filter keeps its state between calls, so a comment may open in one line and close in the
  // next. Finish must come last, as it hands over a rest that no brace has ended.
  for (const std::string& line : lines) EXPECT_EQ(filter.Filter(line.data(), uint32_t(line.size())), 0);
  EXPECT_EQ(filter.Finish(), 0);
  return seen;
}

TEST(LinkedSheetFilter, CommentsDroppedBlanksFoldedHandedOverPerRule) {
  EXPECT_EQ(HandOvers({"p{a:1}  /* c */\tb{b:2}"}), (std::vector<std::string>{"p{a:1}", " b{b:2}"}));
  // a comment spans lines; a brace inside one ends it
  EXPECT_EQ(HandOvers({"/* x\n", " y */p{a:1}"}), (std::vector<std::string>{"p{a:1}"}));
  EXPECT_EQ(HandOvers({"/* x } y */p{}"}), (std::vector<std::string>{"", " y */p{}"}));
  EXPECT_EQ(HandOvers({"p{a:1"}), (std::vector<std::string>{"p{a:1"}));
}

TEST(LinkedSheetFilter, AFailingHandOverStopsTheFilter) {
  int calls = 0;
  // Only the first call fails. If the filter went on to q{}, calls would be 2 and the failure
  // could be lost behind a later success.
  LinkedSheetFilter filter([&](const std::string&) { return uint16_t(++calls == 1 ? kStatusOutOfMemory : 0); }, "\n");
  const std::string text = "p{}q{}";
  EXPECT_EQ(filter.Filter(text.data(), uint32_t(text.size())), kStatusOutOfMemory);
  EXPECT_EQ(calls, 1);
}

std::vector<std::string> Chunks(const std::string& entry) {
  std::vector<std::string> chunks;
  SplitLinkedSheetEntry(entry.data(), uint32_t(entry.size()),
                        [&](const char* chunk, uint32_t length) { chunks.emplace_back(chunk, length); });
  return chunks;
}

TEST(LinkedSheetEntry, ChunksEndAfterABraceSoNoRuleIsSplit) {
  std::string entry;
  // More than 5000 bytes at no more than 2048 a chunk need at least three chunks.
  for (int i = 0; entry.size() < 5000; ++i) entry += "p.c" + std::to_string(i) + " { color: red; margin: 1px }\n";
  const std::vector<std::string> chunks = Chunks(entry);
  ASSERT_GT(chunks.size(), 2u);
  std::string joined;
  for (const std::string& chunk : chunks) {
    EXPECT_LE(chunk.size(), 2048u);
    EXPECT_EQ(chunk.back(), '}');
    joined += chunk;
  }
  // only the line breaks between chunks are passed over
  const auto no_breaks = [](std::string text) {
    // Breaks are removed from both sides, since a chunk may still hold those between its own rules
    // and only the ones between chunks are gone.
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
    return text;
  };
  EXPECT_EQ(no_breaks(joined), no_breaks(entry));
}

TEST(LinkedSheetEntry, ABraceInTheFirstHundredBytesGivesAHundredByteChunk) {
  // The brace at offset 49 comes too early to cut at, so the chunk runs on to 100 bytes.
  std::string entry(150, 'x');
  entry[49] = '}';
  EXPECT_EQ(Chunks(entry), std::vector<std::string>{entry.substr(0, 100)});
}

// Which links read which files: only files under the base folder the host
// named, never absolute paths, climbs out of it or remote sheets.
TEST(LinkedStyleSheet, OnlyFilesUnderTheBaseFolderAreRead) {
  testsupport::TempDataDir dir;
  const std::string base = dir.File("pages");
  ASSERT_EQ(std::system(("mkdir -p '" + base + "/css'").c_str()), 0);
  // The comment between the two rules has to be filtered out, or the rule for b would not be read
  // as such.
  std::ofstream(base + "/css/s.css") << "p{color:red}\n/* note */ b{x:1}";
  std::ofstream(dir.File("outside.css")) << "i{x:1}";
  struct Case {
    const char* link;
    uint32_t flags;
    const char* base;
    uint16_t status;
    const char* rules;  // element rules read, "-" for no sheet
  } cases[] = {
      {"<link rel=stylesheet href=css/s.css>", 0, "base", 0, "b p"},
      {"<link href=css/s.css>", 0, "base/", 0, "b p"},
      {"<link rel=icon href=css/s.css>", 0, "base", 0, "-"},
      {"<link rel=stylesheet>", 0, "base", kStatusNoNote, "-"},
      {"<link href=css/missing.css>", 0, "base", kStatusNoNote, "-"},
      {"<link href=../outside.css>", 0, "base", kStatusNoNote, "-"},
      {"<link href=css/../../outside.css>", 0, "base", kStatusNoNote, "-"},
      {"<link href=../css/s.css>", kImportEditorPaths, "base", 0, "b p"},
      {"<link href=OUTSIDE>", 0, "base", kStatusNoNote, "-"},
      {"<link href=http://example.invalid/s.css>", 0, "base", kStatusNoNote, "-"},
      {"<link href=css/s.css>", 0, "", kStatusNoNote, "-"},
  };
  for (const Case& c : cases) {
    std::string link = c.link;
    const size_t at = link.find("OUTSIDE");
    // The absolute path is known only at run time, so it takes the place of the 7 letters of
    // OUTSIDE in the link.
    if (at != std::string::npos) link.replace(at, 7, dir.File("outside.css"));
    const auto parsed = testsupport::ParseHtmlText("<html><head>" + link + "</head><body></body></html>");
    html_node* node = csstest::FindElement(parsed->root, "link");
    ASSERT_NE(node, nullptr) << c.link;
    html_import_context import{};
    import.import_flags = c.flags;
    const std::string b = std::string(c.base) == "base" ? base : std::string(c.base) == "base/" ? base + "/" : "";
    // The context is zeroed, so the byte that strncpy leaves untouched at the end closes the path
    // even when it is cut.
    std::strncpy(import.base_path, b.c_str(), kImportBasePathMax - 1);
    // A link whose rel names something else is passed over with status 0 and no sheet, while a
    // sheet that can't be read gives kStatusNoNote. A link without rel counts as a style sheet.
    EXPECT_EQ(LoadLinkedStyleSheet(nullptr, &import, node, 1), c.status) << c.link;
    std::string rules = import.style_sheet ? "" : "-";
    // The rules come out in the reverse of the file's order: p is written first, yet the list
    // reads "b p".
    for (const css_rule* r = import.style_sheet ? import.style_sheet->element_rules : nullptr; r; r = r->next)
      rules += (rules.empty() ? "" : " ") + std::string(r->selector->element);
    EXPECT_EQ(rules, c.rules) << c.link;
    // This also runs for the cases that loaded no sheet, so it has to accept null.
    DeleteCssStyleSheet(import.style_sheet);
  }
}

}  // namespace
