// AppendHTML of the renderer's HTML of real records (about 1 and 10 MB of
// records) into the body of a note: the whole import from the entry point
// (parse set-up, paragraphs, lists, write-out into the item), beside
// parsing the same HTML alone.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/html_import_target.h"
#include "bench/real_bodies.h"
#include "tests/support/html_trees.h"

namespace {

void BM_AppendRenderedHtml(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const std::string& html = bench::RenderedHTML(size_t(state.range(0)));
  const bool append = state.range(1) != 0;
  uint16_t status = 0;
  for (auto _ : state) {
    if (!append) {
      auto parsed = testsupport::ParseHtmlText(html);
      benchmark::DoNotOptimize(parsed->root);
      continue;
    }
    status = bench::AppendHtmlToFreshNote(state, html);
    benchmark::DoNotOptimize(status);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(html.size()));
  bench::Label(state, append ? bench::kReadsStore : bench::kInMemory,
               std::to_string(state.range(0)) + " MB of records, " + std::to_string(html.size()) +
                   " bytes of HTML, " + (append ? "AppendHTML (status " + std::to_string(status) + ")" : "parse alone"));
}
BENCHMARK(BM_AppendRenderedHtml)
    ->Args({1, 0})
    ->Args({10, 0})
    ->Args({1, 1})
    ->Args({10, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
