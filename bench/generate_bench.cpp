// GenerateHTML of real rich text (the fixture bodies repeated to 1 and 10 MB)
// whose records are loaded, as HTML into a file, beside its plain-text
// rendering into a file, and the load and Commit of the same body, in the
// same run. Throughput is in bytes of
// records. A run that rewrote the loaded records leaves the item to load
// them again; that load is done outside the timing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "richtext/model/rtbackend.h"
#include "richtext/records/records.h"
#include "tests/support/item_binding.h"
#include "tests/support/test_database.h"

namespace {

void Generate(benchmark::State& state, const char* kind, bool to_file) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const bench::StoredBody& body = bench::StoredRealBody(megabytes);
  bench::LoadedBody loaded(body);
  if (!loaded.ok()) return state.SkipWithError("the body did not load");
  KavelRTChunk* chunk = loaded.Chunk("Everything");
  long output = 0;
  for (auto _ : state) {
    if (to_file) {
      output = bench::GenerateHTMLToTemporaryFile(loaded, chunk, kind);
    } else {
      char* text = chunk->GenerateHTML(nullptr, kind, "", 0, nullptr, nullptr, nullptr, nullptr, nullptr);
      if (text) loaded.session()->KavelDeallocPtr(text);
    }
    state.PauseTiming();
    if (!loaded.item()->Backend->records) loaded.Reload();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.bytes));
  state.counters["output_bytes"] = double(output);
  state.counters["status"] = chunk->Status;
  bench::Label(state, bench::kReadsStore,
               std::to_string(megabytes) + " MB" +  ", output to a file");
}

void BM_GenerateHTMLToFile(benchmark::State& state) { Generate(state, "HTML", true); }
BENCHMARK(BM_GenerateHTMLToFile)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_GeneratePlainText(benchmark::State& state) { Generate(state, "Plain Text", true); }
BENCHMARK(BM_GeneratePlainText)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Baseline: the same body's records loaded and written back into their open note.
void BM_GenerateBaselineLoadAndCommit(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const bench::StoredBody& body = bench::StoredRealBody(megabytes);
  testsupport::OpenNote note(body.db, body.id);
  RAZAviZiredod session;
  for (auto _ : state) {
    KavelRTItem item(&session);
    testsupport::BindItem(item, note.handle(), "Body");
    item.Backend->records = LoadRichTextRecords(&item, nullptr, 0, 0, nullptr);
    if (item.Commit()) return state.SkipWithError("commit failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.bytes));
  bench::Label(state, bench::kInMemory, std::to_string(megabytes) + " MB, baseline");
}
BENCHMARK(BM_GenerateBaselineLoadAndCommit)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
