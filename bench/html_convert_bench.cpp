// Converting the renderer's HTML of real records (about 1 and 10 MB of
// records) back into records, with 500 CSS rules keyed by the elements and
// class words the renderer writes, beside parsing the same HTML alone; a
// table of cells, and divs nested 500 to 2,000 deep holding the real
// records' words, beside their parse.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "html/import/import.h"
#include "html/parser/parser.h"
#include "richtext/engine/engine.h"
#include "tests/support/html_trees.h"
#include "richtext/model/action_context.h"

namespace {

// 500 rules of the renderer's elements and class-like words.
const std::string& FiveHundredRules() {
  static std::string css;
  if (!css.empty()) return css;
  static const char* const kElements[] = {"p", "div", "span", "font", "td", "table", "b", "i", "a", "li"};
  static const char* const kValues[] = {"color:#336699", "font-size:12px", "font-weight:bold",
                                        "background-color:yellow", "font-family:Arial", "text-decoration:underline"};
  std::mt19937 rng(48);
  for (int i = 0; i < 500; ++i) {
    const char* element = kElements[rng() % 10];
    css += i % 3 == 0 ? std::string(element) : i % 3 == 1 ? ".c" + std::to_string(rng() % 200)
                                                         : std::string("div ") + element;
    css += std::string("{") + kValues[rng() % 6] + "}\n";
  }
  return css;
}

plat::STATUS CountRecord(const void*, uint16_t, uint32_t, void* sink) {
  ++*static_cast<size_t*>(sink);
  return 0;
}

void BM_ConvertRenderedHtml(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const std::string& html = bench::RenderedHTML(size_t(state.range(0)));
  const bool convert = state.range(1) != 0;
  RAZAviZiredod session;
  size_t records = 0;
  for (auto _ : state) {
    auto parsed = testsupport::ParseHtmlText(html);
    if (!convert) {
      benchmark::DoNotOptimize(parsed->root);
      continue;
    }
    rtaction_info action{};
    action.session = &session;
    action.writer.alternate_sink = &records;
    action.writer.alternate_append = CountRecord;
    html_import_context* import = CreateImportContext(&session);
    (void)ParseStyleSheet(import, nullptr, FiveHundredRules().data(), uint32_t(FiveHundredRules().size()));
    import->root = parsed->root;
    import->lexer = parsed->lexer;
    parsed->root = nullptr;
    parsed->lexer = nullptr;
    benchmark::DoNotOptimize(ConvertHTMLToRichText("indent", &action, import));
    ReleaseImportContext(&action, import, true);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(html.size()));
  bench::Label(state, bench::kInMemory,
               std::to_string(state.range(0)) + " MB of records, " + std::to_string(html.size()) + " bytes of HTML, " +
                   (convert ? "parsed and converted with 500 rules" : "parsed alone (baseline)"));
}
BENCHMARK(BM_ConvertRenderedHtml)->Args({1, 0})->Args({1, 1})->Args({10, 0})->Args({10, 1})->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A table of the given rows and columns, a short text in every cell.
std::string TablePage(int rows, int columns) {
  std::string html = "<html><body><table border=1>";
  for (int r = 0; r < rows; ++r) {
    html += "<tr>";
    for (int c = 0; c < columns; ++c) html += "<td>r" + std::to_string(r) + "c" + std::to_string(c) + "</td>";
    html += "</tr>";
  }
  return html + "</table></body></html>";
}

// Parses and converts the page, with the rules when given; the records stay
// in the import's list.
void ConvertPage(RAZAviZiredod& session, const std::string& html, const char* rules) {
  auto parsed = testsupport::ParseHtmlText(html);
  rtaction_info action{};
  action.session = &session;
  html_import_context* import = CreateImportContext(&session);
  if (rules) (void)ParseStyleSheet(import, nullptr, rules, uint32_t(std::strlen(rules)));
  DivertRecordWriter(&action, import);
  import->root = parsed->root;
  import->lexer = parsed->lexer;
  parsed->root = nullptr;
  parsed->lexer = nullptr;
  ConvertHTMLNode(&action, import, import->root, 1);
  benchmark::DoNotOptimize(import->list_tail);
  ReleaseImportContext(&action, import, true);
}

// The cells are found in the table's records as the walk meets them: the
// time grows with the cells, not with their square.
void BM_ConvertTable(benchmark::State& state) {
  const int rows = int(state.range(0)), columns = int(state.range(1));
  const std::string html = TablePage(rows, columns);
  RAZAviZiredod session;
  for (auto _ : state) ConvertPage(session, html, nullptr);
  bench::Label(state, bench::kInMemory,
               std::to_string(rows) + " x " + std::to_string(columns) + " cells, parsed and converted");
}
BENCHMARK(BM_ConvertTable)->Args({100, 20})->Args({200, 40})->Unit(benchmark::kMillisecond);

// The words of the real records' text, in order: the renderer's HTML of
// about 1 MB of records without its tags, cut at blanks; words holding an
// entity are passed over so that every word is plain text.
std::vector<std::string> RealWords(size_t count) {
  const std::string& html = bench::RenderedHTML(1);
  std::vector<std::string> words;
  std::string word;
  bool in_tag = false;
  for (size_t i = 0; i < html.size() && words.size() < count; ++i) {
    const char c = html[i];
    if (c == '<' || c == '>') in_tag = c == '<';
    const bool ends = in_tag || c == '>' || c == ' ' || c == '\n' || c == '\r' || c == '\t';
    if (!ends) word += c;
    if ((ends || i + 1 == html.size()) && !word.empty()) {
      if (word.find('&') == std::string::npos) words.push_back(word);
      word.clear();
    }
  }
  return words;
}

// Divs nested the given depth, each holding a word of the real records'
// text and the next div.
std::string NestedDivs(int depth) {
  const std::vector<std::string> words = RealWords(size_t(depth));
  std::string html = "<html><body>";
  for (int i = 0; i < depth; ++i)
    html += (i % 2 ? "<div class=k>" : "<div>") + (words.empty() ? std::string() : words[size_t(i) % words.size()]);
  for (int i = 0; i < depth; ++i) html += "</div>";
  return html + "</body></html>";
}

// Every level has a left margin and padding from the rules, so each
// paragraph's margins are summed over all its ancestors: beside the parse
// alone (the baseline), the conversion's time should grow about as the
// depth does, not as its square.
void BM_ConvertDeepNesting(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  static constexpr char kRules[] = "div{margin-left:2px;padding-left:1px} .k{margin-top:1px}";
  const int depth = int(state.range(0));
  const bool convert = state.range(1) != 0;
  const std::string html = NestedDivs(depth);
  RAZAviZiredod session;
  for (auto _ : state) {
    if (convert) ConvertPage(session, html, kRules);
    else benchmark::DoNotOptimize(testsupport::ParseHtmlText(html)->root);
  }
  bench::Label(state, bench::kInMemory,
               "divs nested " + std::to_string(depth) + " deep holding the real records' words, " +
                   (convert ? "parsed and converted with margin rules" : "parsed alone (baseline)"));
}
BENCHMARK(BM_ConvertDeepNesting)
    ->Args({500, 0})
    ->Args({500, 1})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Pages whose elements nest the given depth, each level holding a word of
// the real records' text, in shapes that make the conversion look up each
// text's or block's ancestors: nested fonts (each text takes the fonts
// above it), spans below a font and a styled span (their walks up read
// every level), unstyled blocks among rules for other elements, nested
// lists, nested tables (past nine levels the conversion answers that they
// are too deep), plain divs (each asked whether it is a collapsible
// section, which looks for the div in the tree) and nested lists in a div
// of an item with text after the div (each list that closes resumes the
// item, several lists up).
enum NestedShape : int {
  kNestedFonts,
  kSpansBelowFont,
  kStyledSpans,
  kPlainBlocks,
  kNestedLists,
  kNestedTables,
  kPlainDivs,
  kListsInItemDiv
};

struct NestedShapeForm {
  const char* name;
  const char* open;   // written before each level's word
  const char* close;  // written after the levels, once per level
  const char* outer;  // written once around them all (open), or null
  const char* outer_close;
  const char* rules;  // the page's style sheet, or null
};

constexpr NestedShapeForm kNestedShapeForms[] = {
    {"fonts with faces, sizes and colours", "<font face=Arial size=3 color=#336699>", "</font>", nullptr, nullptr,
     nullptr},
    {"spans below a font", "<span>", "</span>", "<font face=Arial color=red>", "</font>", nullptr},
    {"spans below a styled span, with rules for other classes", "<span>", "</span>",
     "<span class=k style=\"font-weight:bold;color:#336699\">", "</span>", ".k{font-style:italic} .z{color:red}"},
    {"blockquotes among rules for other elements", "<blockquote>", "</blockquote>", nullptr, nullptr,
     "p{margin-left:2px} .z{color:red}"},
    {"lists", "<ul><li>", "</li></ul>", nullptr, nullptr, nullptr},
    {"tables", "<table><tr><td>", "</td></tr></table>", nullptr, nullptr, nullptr},
    {"divs without rules", "<div>", "</div>", nullptr, nullptr, nullptr},
    {"lists in a div of an item", "<ul><li>", "</li></ul>", "<ul><li><div>", "</div>tail</li></ul>", nullptr},
};

std::string NestedShapePage(NestedShape shape, int depth) {
  const NestedShapeForm& form = kNestedShapeForms[shape];
  const std::vector<std::string> words = RealWords(size_t(depth));
  std::string html = "<html><body>";
  if (form.outer) html += form.outer;
  for (int i = 0; i < depth; ++i) html += form.open + (words.empty() ? std::string() : words[size_t(i) % words.size()]);
  for (int i = 0; i < depth; ++i) html += form.close;
  if (form.outer_close) html += form.outer_close;
  return html + "</body></html>";
}

// Beside the parse alone (the baseline), the conversion's time should grow
// about as the depth does, not as its square.
void BM_ConvertNestedShapes(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const auto shape = NestedShape(state.range(0));
  const int depth = int(state.range(1));
  const bool convert = state.range(2) != 0;
  const NestedShapeForm& form = kNestedShapeForms[shape];
  const std::string html = NestedShapePage(shape, depth);
  RAZAviZiredod session;
  for (auto _ : state) {
    if (convert) ConvertPage(session, html, form.rules);
    else benchmark::DoNotOptimize(testsupport::ParseHtmlText(html)->root);
  }
  bench::Label(state, bench::kInMemory,
               std::string(form.name) + " nested " + std::to_string(depth) + " deep holding the real records' words, " +
                   (convert ? "parsed and converted" : "parsed alone (baseline)"));
}

void NestedShapeArgs(benchmark::internal::Benchmark* b) {
  for (int shape = kNestedFonts; shape <= kListsInItemDiv; ++shape)
    for (int depth : {500, 1000, 2000})
      for (int convert : {0, 1}) b->Args({shape, depth, convert});
}
BENCHMARK(BM_ConvertNestedShapes)->Apply(NestedShapeArgs)->Unit(benchmark::kMillisecond);

}  // namespace
