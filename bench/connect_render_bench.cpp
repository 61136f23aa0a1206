// What a host pays to render one document: a session, an item connected to
// its body and the body rendered as HTML into a file, as `tarno render`
// does, beside a session, the same item connected, its records loaded and
// committed, in the same iteration; each document is a run of its own that
// ends its session, so neither pass finds a connection the other left. Over every fixture body, each stored as a document of its
// own (argument 0), and over one 10 MB body (argument 10). The time is the
// rendering's; the counter "render_per_load" is the rendering's time over
// the baseline's, summed over the run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/real_bodies.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Documents {
  std::string database;
  std::vector<plat::NOTEID> ids;
  size_t bytes = 0;
};

Documents DocumentsOf(size_t megabytes) {
  if (megabytes == 0) {
    const bench::StoredBodies& bodies = bench::StoredFixtureBodies("fixture-bodies.nsf");
    return {bodies.database, bodies.ids, bodies.bytes};
  }
  const bench::StoredBody& body = bench::StoredRealBody(megabytes);
  return {body.database, {body.id}, body.bytes};
}

double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

void BM_ConnectAndRenderBesideLoadAndCommit(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const Documents documents = DocumentsOf(megabytes);
  if (documents.ids.empty()) return state.SkipWithError("no fixture bodies");
  std::FILE* file = std::tmpfile();
  if (!file) return state.SkipWithError("no temporary file");
  double rendering = 0, baseline = 0;
  int failed = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    failed += bench::ConnectAndRender(documents.database, documents.ids, file);
    const Clock::time_point rendered = Clock::now();
    failed += bench::ConnectLoadAndCommit(documents.database, documents.ids);
    const Clock::time_point committed = Clock::now();
    rendering += Seconds(start, rendered);
    baseline += Seconds(rendered, committed);
    state.SetIterationTime(Seconds(start, rendered));
  }
  std::fclose(file);
  if (failed) state.SkipWithError("a body did not connect, render or commit");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(documents.bytes));
  state.counters["documents"] = double(documents.ids.size());
  state.counters["render_per_load"] = baseline > 0 ? rendering / baseline : 0;
  // the baseline commits each body: the run writes the store
  bench::Label(state, bench::kWritesStore,
               megabytes ? std::to_string(megabytes) + " MB body"
                         : std::to_string(documents.ids.size()) + " fixture bodies, each a document");
}
BENCHMARK(BM_ConnectAndRenderBesideLoadAndCommit)->Arg(0)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
