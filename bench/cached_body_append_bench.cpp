// Text appended in 60,000-byte calls to one body whose records stay loaded
// (a real 1 MB body grown by earlier calls to the size named): the cost of
// one more call at each size, in the same run, and the process's peak
// resident memory once the body has grown to that size.
#include <benchmark/benchmark.h>

#include <string>

#include "KavelRTChunk.h"
#include "bench/real_bodies.h"

namespace {

constexpr uint16_t kCallBytes = 60000;

std::string CallText() {
  static const char kLine[] = "The quarterly figures were read out twice before the meeting moved on. ";
  std::string text;
  while (text.size() < kCallBytes) text += kLine;
  text.resize(kCallBytes);
  return text;
}

void BM_AppendTextToGrowingBody(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  bench::LoadedBody loaded(bench::StoredRealBody(1));
  if (!loaded.ok()) return state.SkipWithError("the body did not load");
  KavelRTChunk* chunk = loaded.Chunk("Everything");
  const std::string text = CallText();
  const size_t grown_calls = (megabytes - 1) * 1000000 / kCallBytes;
  for (size_t i = 0; i < grown_calls; ++i)
    if (chunk->AppendText(text.data(), kCallBytes, "")) return state.SkipWithError("AppendText failed");
  for (auto _ : state)
    if (chunk->AppendText(text.data(), kCallBytes, "")) return state.SkipWithError("AppendText failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * kCallBytes);
  state.counters["peak_rss_mb"] = double(bench::PeakResidentKilobytes()) / 1024.0;
  bench::Label(state, bench::kInMemory, std::to_string(megabytes) + " MB body, one 60,000-byte call");
}
// A fixed, small number of calls: every call grows the body by 60,000 bytes,
// so a timed loop of free length would measure a body of its own making.
BENCHMARK(BM_AppendTextToGrowingBody)
    ->Arg(1)
    ->Arg(10)
    ->Arg(30)
    ->Arg(100)
    ->Iterations(40)
    ->Unit(benchmark::kMillisecond);

}  // namespace
