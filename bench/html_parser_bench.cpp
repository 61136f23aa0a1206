// The HTML parser's dictionaries and input streams, all in memory: tag and
// attribute look-ups beside a std::unordered_map of the same names, and
// text read through the utf8 and latin1 streams beside memcpy of the same
// bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/require.h"
#include "html/parser/parser.h"

namespace {

// The dictionaries built, with `declared` run-time tags and attributes
// added to lengthen the chains.
void BuildDictionaries(int declared) {
  // Benchmarks share one process, so dictionaries an earlier one built go first; otherwise its
  // declared names would count towards this run's chains.
  ShutdownHtmlParser();
  bench::Require(RunHtmlParserOperation([&] {
    InitHtmlParser();
    for (int i = 0; i < declared; ++i) {
      // The same spelling as the extra keys of the map baseline, "x-tag-0" up to "x-tag-1999".
      // Each name is declared as a tag and as an attribute, so one build serves both look-up
      // benchmarks.
      const std::string name = "x-tag-" + std::to_string(i);
      DeclareBlockTag(name.c_str());
      MarkAttribute(name.c_str());
    }
  }));
}

std::vector<std::string> TagNames() {
  std::vector<std::string> names;
  // Copies each name, so a look-up gets text at another address than the table's own and has to
  // compare characters.
  for (uint32_t i = 0; i < kStaticTagRowCount; ++i) names.emplace_back(kStaticTagRows[i].name);
  return names;
}

std::vector<std::string> AttributeNames() {
  std::vector<std::string> names;
  for (uint32_t i = 0; i < kStaticAttributeRowCount; ++i) names.emplace_back(kStaticAttributeRows[i].name);
  return names;
}

// The 2000 is fixed text: any non-zero count gets it, so a new Arg needs a label of its own.
const char* SizeLabel(int declared) { return declared ? "in memory, 2000 names declared" : "in memory, static names"; }

void BM_TagLookup(benchmark::State& state) {
  BuildDictionaries(int(state.range(0)));
  const std::vector<std::string> names = TagNames();
  for (auto _ : state) {
    // Only static names are asked for, with declared names present or not, so both sizes do the
    // same number of look-ups.
    for (const std::string& name : names) benchmark::DoNotOptimize(LookupTag(name.c_str()));
  }
  // One round looks up every name once; multiplying by the names makes the rate one per look-up.
  state.SetItemsProcessed(int64_t(state.iterations() * names.size()));
  state.SetLabel(SizeLabel(int(state.range(0))));
  ShutdownHtmlParser();
}
BENCHMARK(BM_TagLookup)->Arg(0)->Arg(2000);

void BM_AttributeLookup(benchmark::State& state) {
  BuildDictionaries(int(state.range(0)));
  const std::vector<std::string> names = AttributeNames();
  for (auto _ : state) {
    for (const std::string& name : names) benchmark::DoNotOptimize(LookupAttribute(name.c_str()));
  }
  state.SetItemsProcessed(int64_t(state.iterations() * names.size()));
  state.SetLabel(SizeLabel(int(state.range(0))));
  ShutdownHtmlParser();
}
BENCHMARK(BM_AttributeLookup)->Arg(0)->Arg(2000);

// Baseline: the same names, looked up by their C text as the parser is.
void BM_UnorderedMapLookup(benchmark::State& state) {
  // The second argument picks the names, the first the number of extra keys: {2000, 1} looks up
  // attribute names in a map holding 2000 more.
  std::vector<std::string> names = state.range(1) ? AttributeNames() : TagNames();
  std::unordered_map<std::string, int> map;
  for (size_t i = 0; i < names.size(); ++i) map.emplace(names[i], int(i));
  for (int i = 0; i < state.range(0); ++i) map.emplace("x-tag-" + std::to_string(i), i);
  for (auto _ : state) {
    // find takes a std::string, so each call builds a temporary key from the C text, and that copy
    // is part of the time.
    for (const std::string& name : names) benchmark::DoNotOptimize(map.find(name.c_str()));
  }
  state.SetItemsProcessed(int64_t(state.iterations() * names.size()));
  state.SetLabel(std::string(SizeLabel(int(state.range(0)))) + (state.range(1) ? ", attributes" : ", tags"));
}
BENCHMARK(BM_UnorderedMapLookup)->Args({0, 0})->Args({2000, 0})->Args({0, 1})->Args({2000, 1});

// HTML text with Latin-1 letters written in the encoding given.
std::string HtmlText(size_t bytes, bool utf8) {
  // The two lines differ in length: the accented letters take two bytes each in UTF-8 and the euro
  // sign three, against one each in the other, so 43 bytes against 39. Equal byte counts therefore
  // hold fewer characters in UTF-8.
  const std::string line = utf8 ? "<p class=\"x\">Caf\xC3\xA9 cr\xC3\xA8me \xE2\x82\xAC 12,\ttab</p>\r\n"
                                : "<p class=\"x\">Caf\xE9 cr\xE8me \x80 12,\ttab</p>\r\n";
  std::string text;
  text.reserve(bytes + line.size());
  while (text.size() < bytes) text += line;
  // Cuts to the exact size, which the byte rates rely on, so the text may stop inside a line: 1 <<
  // 20 bytes are 24385 whole UTF-8 lines and 21 bytes more, ending after "cr".
  text.resize(bytes);
  return text;
}

void ReadStream(benchmark::State& state, bool utf8) {
  const std::string text = HtmlText(size_t(state.range(0)), utf8);
  g_parser_options.char_encoding = utf8 ? kEncodingUtf8 : kEncodingLatin1;
  // One lexer serves the streams of all rounds; they point to it, so it has to outlive them.
  html_lexer lexer{};
  for (auto _ : state) {
    html_input* input = CreateMemoryInputStream(text.data(), uint32_t(text.size()));
    input->lexer = &lexer;
    int64_t sum = 0;
    // The end mark is tested before the addition, so it never enters the sum. The sum itself gives
    // every character read a use.
    for (int32_t c; (c = ReadInputChar(input)) != kEndOfInput;) sum += c;
    benchmark::DoNotOptimize(sum);
    HtmlFree(input);
  }
  // The option is global and outlasts this function; without this a Latin-1 run would pass its
  // encoding on to the benchmarks after it.
  g_parser_options.char_encoding = kEncodingUtf8;
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
  state.SetLabel("in memory");
}

void BM_InputStreamUtf8(benchmark::State& state) { ReadStream(state, true); }
void BM_InputStreamLatin1(benchmark::State& state) { ReadStream(state, false); }
BENCHMARK(BM_InputStreamUtf8)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InputStreamLatin1)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

// Baseline: copying the same bytes.
void BM_MemcpyBaseline(benchmark::State& state) {
  const std::string text = HtmlText(size_t(state.range(0)), true);
  // Allocated once before the loop, so the rounds time the copy and not the allocation.
  std::string copy(text.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), text.data(), text.size());
    benchmark::DoNotOptimize(copy.data());
    // Makes the compiler treat the copied bytes as read, so it cannot drop the memcpy as a store
    // nobody uses.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
  state.SetLabel("in memory");
}
BENCHMARK(BM_MemcpyBaseline)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
