// ExportToMIME of real rich text (the fixture bodies repeated to 1 and 10 MB)
// as a web archive in a file, with its pictures and attachments as parts,
// beside GenerateHTML of the same records into a file and beside the base64
// of the same bytes from memory, in the same run. Throughput is in bytes of
// records.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "richtext/model/rtbackend.h"
#include "session/session.h"

namespace {

void BM_ExportToMIME(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const bench::StoredBody& body = bench::StoredRealBody(megabytes);
  bench::LoadedBody loaded(body);
  if (!loaded.ok()) return state.SkipWithError("the body did not load");
  loaded.Chunk("Everything");
  const std::string path = std::string(P_tmpdir) + "/tarno_mime_bench.mht";
  for (auto _ : state) {
    loaded.item()->ExportToMIME(path.c_str(), nullptr, nullptr, "HTML", "", 0, "", 0, nullptr);
    state.PauseTiming();
    if (!loaded.item()->Backend->records) loaded.Reload();
    state.ResumeTiming();
  }
  std::remove(path.c_str());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.bytes));
  state.counters["status"] = loaded.item()->Status;
  bench::Label(state, bench::kReadsStore, std::to_string(megabytes) + " MB, web archive to a file");
}
BENCHMARK(BM_ExportToMIME)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Baseline: GenerateHTML of the same records into a file.
void BM_ExportToMIMEBaselineGenerateHTML(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const bench::StoredBody& body = bench::StoredRealBody(megabytes);
  bench::LoadedBody loaded(body);
  if (!loaded.ok()) return state.SkipWithError("the body did not load");
  KavelRTChunk* chunk = loaded.Chunk("Everything");
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench::GenerateHTMLToTemporaryFile(loaded, chunk, "HTML"));
    state.PauseTiming();
    if (!loaded.item()->Backend->records) loaded.Reload();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.bytes));
  bench::Label(state, bench::kReadsStore, std::to_string(megabytes) + " MB, baseline GenerateHTML");
}
BENCHMARK(BM_ExportToMIMEBaselineGenerateHTML)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Baseline: the base64 of the same record bytes, in lines of 76, from memory
// into memory.
void BM_ExportToMIMEBaselineEncodeBase64(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const testsupport::Bytes& bytes = bench::RealBody(megabytes).Records();
  RAZAviZiredod session;
  const auto count = static_cast<uint32_t>(bytes.size());
  std::vector<char> text(size_t(count) / 3 * 4 + size_t(count) / 57 * 2 + 16);
  for (auto _ : state) benchmark::DoNotOptimize(EncodeBase64(&session, text.data(), bytes.data(), count, nullptr, kBase64CRLF, 1));
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  bench::Label(state, bench::kInMemory, std::to_string(megabytes) + " MB, baseline EncodeBase64");
}
BENCHMARK(BM_ExportToMIMEBaselineEncodeBase64)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
