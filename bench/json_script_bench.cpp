// Batches of AppendText requests run as a script on a chunk of real rich
// text (the fixture bodies repeated to 1 and 10 MB, records kept loaded,
// edits in memory), beside the same KavelRTChunk::AppendText calls made
// from C++, in the same run. The records are loaded again before each
// batch, outside the timing.
#include <benchmark/benchmark.h>

#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"

namespace {

std::string AppendBatch(int requests) {
  std::string script = "[";
  for (int i = 0; i < requests; ++i) {
    if (i) script += ',';
    script += R"({"jsonrpc":"2.0","method":"AppendText","params":["appended","Bold"],"id":)" + std::to_string(i) + "}";
  }
  return script + "]";
}

void BM_ScriptAppendTextBatch(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const int requests = int(state.range(1));
  const std::string script = AppendBatch(requests);
  bench::LoadedBody loaded(bench::StoredRealBody(megabytes));
  if (!loaded.ok()) return state.SkipWithError("the body did not load");
  KavelRTChunk* chunk = loaded.Chunk("Text 1");
  for (auto _ : state) {
    char* responses = chunk->JSONScript(script.c_str(), 0, nullptr);
    if (!responses) {
      state.SkipWithError("the script answered nothing");
      break;
    }
    state.PauseTiming();
    loaded.session()->KavelDeallocPtr(responses);
    loaded.Reload();
    state.ResumeTiming();
  }
  bench::Label(state, bench::kInMemory, std::to_string(megabytes) + " MB, " + std::to_string(requests) + " requests");
}
BENCHMARK(BM_ScriptAppendTextBatch)->Args({1, 1000})->Args({10, 1000})->Args({1, 10000})->Args({10, 10000})
    ->Unit(benchmark::kMillisecond);

// The baseline: the same appends called from C++.
void BM_CppAppendTextBatch(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const int requests = int(state.range(1));
  bench::LoadedBody loaded(bench::StoredRealBody(megabytes));
  if (!loaded.ok()) return state.SkipWithError("the body did not load");
  KavelRTChunk* chunk = loaded.Chunk("Text 1");
  for (auto _ : state) {
    for (int i = 0; i < requests; ++i) benchmark::DoNotOptimize(chunk->AppendText("appended", 8, "Bold"));
    state.PauseTiming();
    loaded.Reload();
    state.ResumeTiming();
  }
  bench::Label(state, bench::kInMemory, std::to_string(megabytes) + " MB, " + std::to_string(requests) + " calls");
}
BENCHMARK(BM_CppAppendTextBatch)->Args({1, 1000})->Args({10, 1000})->Args({1, 10000})->Args({10, 10000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
