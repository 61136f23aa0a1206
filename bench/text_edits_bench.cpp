// Text appended through the chunk's methods to real rich text (the fixture
// bodies repeated to 1 and 10 MB) whose records stay loaded, the edits kept
// in memory: to every "Text *" target and to one target in a session that
// lives on; to every target in a new session and in a new one that loaded
// and freed ten other 1 MB lists first; beside the record writer
// re-emitting the same records alone, in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/require.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"

namespace {

// Appends to every target of `definition` in one session that lives on, as
// a host's session does; the stored records are loaded again before each
// edit, outside the timing.
void AppendTextEach(benchmark::State& state, const char* definition) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  bench::LoadedBody loaded(bench::StoredRealBody(megabytes));
  if (!loaded.ok()) return state.SkipWithError("the body did not load");
  KavelRTChunk* chunk = loaded.Chunk(definition);
  long faults = 0;
  for (auto _ : state) {
    const long faults_before = bench::MinorPageFaults();
    if (const uint16_t status = chunk->AppendText("appended", 8, "Bold")) {
      state.SkipWithError(("AppendText failed with status " + std::to_string(status)).c_str());
      break;
    }
    faults += bench::MinorPageFaults() - faults_before;
    state.PauseTiming();
    loaded.Reload();
    state.ResumeTiming();
  }
  bench::CountPageFaults(state, faults);
  bench::Label(state, bench::kInMemory, std::to_string(megabytes) + " MB");
}

void BM_AppendTextEveryTextTarget(benchmark::State& state) { AppendTextEach(state, "Text *"); }
BENCHMARK(BM_AppendTextEveryTextTarget)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_AppendTextFirstTextTarget(benchmark::State& state) { AppendTextEach(state, "Text 1"); }
BENCHMARK(BM_AppendTextFirstTextTarget)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// The same edit, each time in a new session that first loads and frees
// `other_lists` 1 MB lists, then loads the body.
void BM_AppendTextEveryTextTargetNewSession(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const int other_lists = int(state.range(1));
  const bench::StoredBody& body = bench::StoredRealBody(megabytes);
  const bench::StoredBody& other = bench::StoredRealBody(1);
  for (auto _ : state) {
    state.PauseTiming();
    auto session = std::make_unique<RAZAviZiredod>();
    if (other_lists) bench::LoadAndFreeLists(session.get(), other, other_lists);
    auto loaded = std::make_unique<bench::LoadedBody>(body, session.get());
    KavelRTChunk* chunk = loaded->Chunk("Text *");
    state.ResumeTiming();
    if (!loaded->ok()) {
      state.SkipWithError("the body did not load");
      break;
    }
    if (const uint16_t status = chunk->AppendText("appended", 8, "Bold")) {
      state.SkipWithError(("AppendText failed with status " + std::to_string(status)).c_str());
      break;
    }
    state.PauseTiming();
    loaded.reset();
    session.reset();
    state.ResumeTiming();
  }
  bench::Label(state, bench::kInMemory,
               std::to_string(megabytes) + " MB" +
                   (other_lists ? ", after " + std::to_string(other_lists) + " other lists" : ", fresh session"));
}
BENCHMARK(BM_AppendTextEveryTextTargetNewSession)->Args({10, 0})->Args({10, 10})->Unit(benchmark::kMillisecond);

// Baseline: every loaded record re-emitted once through the record writer.
void BM_WriterReemitsRealBody(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  bench::LoadedBody loaded(bench::StoredRealBody(size_t(state.range(0))));
  if (!loaded.ok()) return state.SkipWithError("the body did not load");
  KavelRTItem* item = loaded.item();
  long faults = 0;
  for (auto _ : state) {
    const long faults_before = bench::MinorPageFaults();
    cdwriter_info writer;
    bench::Require(InitRecordWriter(&writer, loaded.session(), item));
    for (const cdrecord_info* n = item->Backend->records->first_record; n && n->record_length; n = n->next)
      if (AppendCDRecord(n->data, n->record_type, n->record_length, &writer))
        return state.SkipWithError("append failed");
    faults += bench::MinorPageFaults() - faults_before;
    ReleaseRecordList(loaded.session(), item->Backend->OutputRecords);
  }
  bench::CountPageFaults(state, faults);
  bench::Label(state, bench::kInMemory, std::to_string(state.range(0)) + " MB");
}
BENCHMARK(BM_WriterReemitsRealBody)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
