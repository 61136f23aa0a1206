// Parsing HTML to a tree, all in memory: python3-doc pages of about 0.7,
// 1.7 and 2.5 MB and joins of pages of 1 and 10 MB, beside libxml2's HTML
// parser (htmlReadMemory) and, where it is installed, gumbo on the same
// bytes in the same run; and pages of 1,000 and 10,000 unclosed inline
// elements, of one element with 4,000 and 40,000 attributes and of lists
// nested 1,000 and 10,000 deep, and the largest rendered fixture body after
// divs nested as deep (beside it alone) read back from their print, whose
// time should grow about linearly; and
// the same pages parsed, cleaned up and printed as XHTML; and the same
// pages imported whole by AppendHTML into the body of a fresh note, whose
// time should stay within twice the parse's.
// Counters: peak parser heap per input byte and nodes made.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/html_import_target.h"
#include "bench/require.h"
#include "html/parser/parser.h"
#include "tests/support/html_round_trip.h"
#include "tests/support/html_trees.h"

#ifdef TARNO_HAVE_LIBXML2
#include <libxml/HTMLparser.h>
#endif
#ifdef TARNO_HAVE_GUMBO
#include <gumbo.h>
#endif

#include "bench/real_bodies.h"

namespace {

const char* kDocs = "/usr/share/doc/python3-doc/html";

std::string ReadPage(const std::string& relative) {
  std::ifstream in(std::filesystem::path(kDocs) / relative, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Pages joined until the text holds at least `size` bytes.
std::string JoinedPages(size_t size) {
  std::string joined;
  std::error_code error;
  std::vector<std::filesystem::path> pages;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(kDocs, error))
    if (entry.path().extension() == ".html") pages.push_back(entry.path());
  std::sort(pages.begin(), pages.end());
  for (const auto& page : pages) {
    if (joined.size() >= size) break;
    std::ifstream in(page, std::ios::binary);
    joined.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return joined;
}

const std::string& Input(int which) {
  static const std::string inputs[] = {ReadPage("library/stdtypes.html"), ReadPage("genindex-all.html"),
                                       ReadPage("contents.html"), JoinedPages(10u << 20),
                                       JoinedPages(1u << 20)};
  return inputs[which];
}

// Seconds each page is run for: a single round of the 10 MB join mostly
// measures the first touch of its memory.
constexpr double kPageMinTime = 2.0;

void Label(benchmark::State& state, const std::string& input, const char* what) {
  state.SetBytesProcessed(int64_t(state.iterations() * input.size()));
  bench::Label(state, bench::kInMemory, std::string(what) + ", " + std::to_string(input.size() / 1024) + " KB");
}

void BM_ParseHtmlTree(benchmark::State& state) {
  const std::string& input = Input(int(state.range(0)));
  if (input.empty()) {
    state.SkipWithError("python3-doc is not installed");
    return;
  }
  uint64_t peak = 0;
  uint64_t nodes = 0;
  for (auto _ : state) {
    const uint64_t live = HtmlLiveBytes();
    const uint64_t made = HtmlNodesMade();
    HtmlResetPeakBytes();
    auto parsed = testsupport::ParseHtmlText(input);
    benchmark::DoNotOptimize(parsed->root);
    peak = HtmlPeakBytes() - live;
    nodes = HtmlNodesMade() - made;
  }
  state.counters["heap_per_byte"] = double(peak) / double(input.size());
  state.counters["nodes"] = double(nodes);
  Label(state, input, "tree of a python3-doc page");
  ShutdownHtmlParser();
}
BENCHMARK(BM_ParseHtmlTree)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(kPageMinTime);

// The whole import of the same pages (parse, conversion, records written
// into the item), beside the parse alone above.
void BM_ImportHtmlPage(benchmark::State& state) {
  const std::string& input = Input(int(state.range(0)));
  if (input.empty()) {
    state.SkipWithError("python3-doc is not installed");
    return;
  }
  uint16_t status = 0;
  for (auto _ : state) {
    status = bench::AppendHtmlToFreshNote(state, input);
    benchmark::DoNotOptimize(status);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * input.size()));
  bench::Label(state, bench::kReadsStore,
               "AppendHTML of a python3-doc page (status " + std::to_string(status) + "), " +
                   std::to_string(input.size() / 1024) + " KB");
}
BENCHMARK(BM_ImportHtmlPage)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(kPageMinTime);

void AsXhtmlNumeric() { g_parser_options.numeric_entities = 1; }

// The same pages parsed, run through the memory import's clean-up passes
// and printed as XHTML (numeric references) to /dev/null; the parse alone
// above is the baseline. Peak parser heap per input byte covers the whole.
void BM_ParsePassesPrintXhtml(benchmark::State& state) {
  const std::string& input = Input(int(state.range(0)));
  if (input.empty()) {
    state.SkipWithError("python3-doc is not installed");
    return;
  }
  testsupport::HtmlParseSettings settings;
  settings.output_xhtml = true;
  settings.passes = kImportMemoryText;
  settings.adjust = AsXhtmlNumeric;
  std::FILE* sink = std::fopen("/dev/null", "wb");
  uint64_t peak = 0;
  for (auto _ : state) {
    const uint64_t live = HtmlLiveBytes();
    HtmlResetPeakBytes();
    auto parsed = testsupport::ParseHtmlText(input, settings);
    html_output out{};
    InitFileOutputStream(&out, sink, kEncodingUtf8);
    bench::Require(RunHtmlParserOperation([&] {
      PrintNodeAsXml(&out, 0, 0, parsed->lexer, parsed->root);
      EndOutputLineIfAny(&out, 0);
    }));
    peak = HtmlPeakBytes() - live;
  }
  std::fclose(sink);
  state.counters["heap_per_byte"] = double(peak) / double(input.size());
  Label(state, input, "parse, passes and XHTML print of a python3-doc page");
  ShutdownHtmlParser();
  g_parser_options = parser_options{};
}
BENCHMARK(BM_ParsePassesPrintXhtml)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(3)->Unit(benchmark::kMillisecond);

#ifdef TARNO_HAVE_LIBXML2
void BM_Libxml2HtmlReadMemory(benchmark::State& state) {
  const std::string& input = Input(int(state.range(0)));
  if (input.empty()) {
    state.SkipWithError("python3-doc is not installed");
    return;
  }
  for (auto _ : state) {
    htmlDocPtr document = htmlReadMemory(input.data(), int(input.size()), "page.html", "UTF-8",
                                         HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    benchmark::DoNotOptimize(document);
    xmlFreeDoc(document);
  }
  Label(state, input, "baseline: libxml2 htmlReadMemory");
}
BENCHMARK(BM_Libxml2HtmlReadMemory)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(kPageMinTime);
#endif

#ifdef TARNO_HAVE_GUMBO
void BM_GumboParse(benchmark::State& state) {
  const std::string& input = Input(int(state.range(0)));
  if (input.empty()) {
    state.SkipWithError("python3-doc is not installed");
    return;
  }
  for (auto _ : state) {
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, input.data(), input.size());
    benchmark::DoNotOptimize(output);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
  }
  Label(state, input, "baseline: gumbo");
}
BENCHMARK(BM_GumboParse)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Arg(3)->Unit(benchmark::kMillisecond)->MinTime(kPageMinTime);
#endif

// One element with many attributes, each name once but the last, which
// repeats the first: every attribute is checked against the later ones.
void BM_ManyAttributes(benchmark::State& state) {
  std::string input = "<p";
  for (int64_t i = 0; i < state.range(0); ++i) input += " data-a" + std::to_string(i) + "=\"v\"";
  input += " data-a0=\"w\">text</p>";
  for (auto _ : state) {
    auto parsed = testsupport::ParseHtmlText(input);
    benchmark::DoNotOptimize(parsed->root);
  }
  state.SetComplexityN(state.range(0));
  Label(state, input, "attributes of one element");
  ShutdownHtmlParser();
}
BENCHMARK(BM_ManyAttributes)->Arg(4000)->Arg(40000)->Unit(benchmark::kMillisecond)->Complexity();

// Lists nested ever deeper, parsed and printed as XHTML: the printed size
// is a counter, and grows with the depth as the input does.
void BM_DeepNestingPrinted(benchmark::State& state) {
  std::string input;
  for (int64_t i = 0; i < state.range(0); ++i) input += "<ul><li>x";
  testsupport::HtmlParseSettings settings;
  settings.output_xhtml = true;
  settings.passes = 0;
  size_t printed = 0;
  for (auto _ : state) {
    auto parsed = testsupport::ParseHtmlText(input, settings);
    printed = testsupport::PrintXml(*parsed).size();
  }
  state.counters["printed_bytes"] = double(printed);
  state.SetComplexityN(state.range(0));
  Label(state, input, "lists nested deep, parsed and printed");
  ShutdownHtmlParser();
  g_parser_options = parser_options{};
}
BENCHMARK(BM_DeepNestingPrinted)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

// The largest page a fixture body renders to (each stored as a document of
// its own, rendered as `tarno render` does), made once; empty without
// fixtures.
const std::string& LargestRenderedBody() {
  static const std::string page = [] {
    std::string largest;
    const bench::StoredBodies& bodies = bench::StoredFixtureBodies("fixture-bodies.nsf");
    std::FILE* file = std::tmpfile();
    if (!file) return largest;
    for (const plat::NOTEID id : bodies.ids) {
      if (bench::ConnectAndRender(bodies.database, {id}, file) != 0) continue;
      const long size = std::ftell(file);
      if (size <= 0 || size_t(size) <= largest.size()) continue;
      std::string text(size_t(size), '\0');
      std::rewind(file);
      if (std::fread(text.data(), 1, text.size(), file) == text.size()) largest = std::move(text);
    }
    std::fclose(file);
    return largest;
  }();
  return page;
}

// The largest rendered fixture body after a paragraph, in divs nested ever
// deeper (none: the baseline, in the same run), with text after each div's
// end: bare ones, which the clean-up unwraps, and ones whose attributes are
// all server code, which the XML print leaves untagged; each page parsed,
// cleaned up, printed and read back as a stored body is saved.
void BM_DivChainsRoundTrip(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const std::string& body = LargestRenderedBody();
  if (body.empty()) return state.SkipWithError("no fixture body rendered");
  std::string input;
  const int64_t depth = state.range(0);
  for (const char* div : {"<div>", "<div <%x%>>"}) {
    for (int64_t i = 0; i < depth; ++i) input += div;
    input += "<p>x</p>";
    for (int64_t i = 0; i < depth; ++i) input += "t</div>";
  }
  input += body;
  bool stable = true;
  for (auto _ : state) stable = testsupport::RoundTrip(input).stable && stable;
  if (!stable) state.SkipWithError("the print did not read back the same");
  state.SetComplexityN(depth);
  Label(state, input, "a rendered fixture body after div chains, read back from its print");
  ShutdownHtmlParser();
  g_parser_options = parser_options{};
}
BENCHMARK(BM_DivChainsRoundTrip)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_UnclosedInlineElements(benchmark::State& state) {
  std::string input;
  for (int64_t i = 0; i < state.range(0); ++i) input += "<b>x<i>y<font size=2>z";
  for (auto _ : state) {
    auto parsed = testsupport::ParseHtmlText(input);
    benchmark::DoNotOptimize(parsed->root);
  }
  state.SetComplexityN(state.range(0));
  Label(state, input, "unclosed inline elements");
  ShutdownHtmlParser();
}
BENCHMARK(BM_UnclosedInlineElements)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
