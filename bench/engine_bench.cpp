// The action engine on real rich text (the fixture bodies repeated to 1 and
// 10 MB), its records loaded and kept in memory: counting the text runs
// with GetCount, stepping through them with GetNextTarget, locate walks
// over every text run and to a table cell, and a modifying walk over every
// text run; beside a plain scan of the same records, in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "session/session.h"

namespace {

std::string Megabytes(const benchmark::State& state) { return std::to_string(state.range(0)) + " MB"; }

// GetCount("Text") on the whole item, each time by a new chunk.
void BM_GetCountText(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  bench::LoadedBody loaded(bench::StoredRealBody(size_t(state.range(0))));
  if (!loaded.ok()) return state.SkipWithError("the body did not load");
  long count = 0;
  for (auto _ : state) {
    KavelRTChunk* chunk = loaded.Chunk("Everything");
    count = chunk->GetCount("Text");
    state.PauseTiming();
    delete chunk;
    state.ResumeTiming();
  }
  state.counters["targets"] = double(count);
  bench::Label(state, bench::kInMemory, Megabytes(state));
}
BENCHMARK(BM_GetCountText)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// From "Text 1", GetNextTarget until there is none, each time by a new chunk.
void BM_GetNextTargetThroughText(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  bench::LoadedBody loaded(bench::StoredRealBody(size_t(state.range(0))));
  if (!loaded.ok()) return state.SkipWithError("the body did not load");
  long steps = 0;
  for (auto _ : state) {
    KavelRTChunk* chunk = loaded.Chunk("Text 1");
    steps = 0;
    while (chunk->GetNextTarget()) ++steps;
    state.PauseTiming();
    delete chunk;
    state.ResumeTiming();
  }
  state.counters["steps"] = double(steps);
  bench::Label(state, bench::kInMemory, Megabytes(state));
}
BENCHMARK(BM_GetNextTargetThroughText)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// One locate walk (no early stop) over the whole list.
void Locates(benchmark::State& state, const char* definition) {
  if (!bench::HaveFixtures(state)) return;
  bench::LoadedBody loaded(bench::StoredRealBody(size_t(state.range(0))));
  if (!loaded.ok()) return state.SkipWithError("the body did not load");
  KavelRTChunk* chunk = loaded.Chunk(definition);
  SessionGlobals* globals = loaded.session()->Globals;
  for (auto _ : state) {
    globals->TargetFirstRecord = globals->TargetLastRecord = 0;
    chunk->AlterRichText(kActionLocate, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(globals->TargetLastRecord);
  }
  bench::Label(state, bench::kInMemory, Megabytes(state));
}

void BM_LocateEveryTextRun(benchmark::State& state) { Locates(state, "Text *"); }
BENCHMARK(BM_LocateEveryTextRun)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_LocateTableCell(benchmark::State& state) { Locates(state, "Table 1; Row 1; Column 1"); }
BENCHMARK(BM_LocateTableCell)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// A modifying walk: the font of every text run changed (kept in memory).
void BM_ChangeFontEveryTextRun(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  bench::LoadedBody loaded(bench::StoredRealBody(size_t(state.range(0))));
  if (!loaded.ok()) return state.SkipWithError("the body did not load");
  KavelRTChunk* chunk = loaded.Chunk("Text *");
  for (auto _ : state) {
    char font[] = "Bold";
    chunk->AlterRichText(kActionChangeFont, 0, 0, 0, 0, font, nullptr, nullptr, nullptr);
    if (chunk->Status) {
      state.SkipWithError(("ChangeFont failed with status " + std::to_string(chunk->Status)).c_str());
      break;
    }
    state.PauseTiming();
    loaded.Reload();
    state.ResumeTiming();
  }
  bench::Label(state, bench::kInMemory, Megabytes(state));
}
BENCHMARK(BM_ChangeFontEveryTextRun)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Baseline: every record of the same list visited, its signature and length read.
void BM_PlainScanOfRealBody(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  bench::LoadedBody loaded(bench::StoredRealBody(size_t(state.range(0))));
  if (!loaded.ok()) return state.SkipWithError("the body did not load");
  for (auto _ : state) {
    uint64_t sum = 0;
    for (const cdrecord_info* n = loaded.item()->Backend->records->first_record; n; n = n->next)
      sum += n->record_length + n->record_type + n->data[0];
    benchmark::DoNotOptimize(sum);
  }
  bench::Label(state, bench::kInMemory, Megabytes(state));
}
BENCHMARK(BM_PlainScanOfRealBody)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
