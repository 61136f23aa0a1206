// AppendHTML of the renderer's HTML of real records (about 1 and 10 MB of
// records) into the body of a note: the whole import from the entry point
// (parse set-up, paragraphs, lists, write-out into the item), beside
// parsing the same HTML alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "tests/support/cd_stream.h"
#include "tests/support/html_trees.h"
#include "tests/support/test_database.h"

namespace {

// Every import goes into a note of its own, whose body holds one paragraph:
// what the import finds there is the same for both sizes and every round.
struct TargetNotes {
  testsupport::TestDatabase db{"append_html_bench.nsf"};
  plat::NOTEID Fresh() {
    return db.AddDocument({testsupport::CompositeItem("Body", testsupport::CdStream::TextParagraphs({"x"}))});
  }
};

void BM_AppendRenderedHtml(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const std::string& html = bench::RenderedHTML(size_t(state.range(0)));
  const bool append = state.range(1) != 0;
  static TargetNotes* target = new TargetNotes;
  uint16_t status = 0;
  for (auto _ : state) {
    if (!append) {
      auto parsed = testsupport::ParseHtmlText(html);
      benchmark::DoNotOptimize(parsed->root);
      continue;
    }
    state.PauseTiming();
    const plat::NOTEID id = target->Fresh();
    state.ResumeTiming();
    RAZAviZiredod session;
    KavelRTItem item(&session);
    if (item.Connect("", target->db.path().c_str(), id, "Body", 0, "") != 0) {
      state.SkipWithError("the note does not connect");
      return;
    }
    KavelRTChunk* chunk = item.DefineChunk("Everything");
    status = chunk->AppendHTML("INLINE", html.c_str(), "");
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
