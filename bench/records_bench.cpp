// Loading real rich text (the fixture bodies repeated to 1, 10 and 30 MB)
// from an open note into a record list, and loading plus committing it back
// into the note, beside a plain memcpy of the same bytes in the same run.
// Everything here works on the note in memory; the store is read once,
// before the timing.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "session/pool.h"
#include "richtext/records/recordlist.h"
#include "tests/support/cd_stream.h"
#include "tests/support/fixtures.h"
#include "session/session.h"
#include "tests/support/item_binding.h"
#include "tests/support/test_database.h"

namespace {

size_t CountRecords(const rtbody_info* list) {
  size_t records = 0;
  for (const cdrecord_info* n = list ? list->first_record : nullptr; n; n = n->next) ++records;
  return records;
}

// Load alone, by a new item each time in one session that lives on, as a
// host's session does; the list is released outside the timing.
void BM_LoadRealBody(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const bench::StoredBody& body = bench::StoredRealBody(size_t(state.range(0)));
  testsupport::OpenNote note(body.db, body.id);
  RAZAviZiredod session;
  size_t records = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto item = std::make_unique<KavelRTItem>(&session);
    testsupport::BindItem(*item, note.handle(), "Body");
    state.ResumeTiming();
    rtbody_info* list = LoadRichTextRecords(item.get(), nullptr, 0, 0, nullptr);
    if (!list || list->load_status || !RecordListIsComplete(list)) {
      state.SkipWithError("load failed");
      break;
    }
    state.PauseTiming();
    records = CountRecords(list);
    ReleaseRecordList(&session, list);
    item.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.bytes));
  bench::Label(state, bench::kInMemory, std::to_string(records) + " records");
}
BENCHMARK(BM_LoadRealBody)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

// Load alone, each time in a new session (its pool has no blocks to reuse).
void BM_LoadRealBodyNewSession(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const bench::StoredBody& body = bench::StoredRealBody(size_t(state.range(0)));
  testsupport::OpenNote note(body.db, body.id);
  for (auto _ : state) {
    state.PauseTiming();
    auto session = std::make_unique<RAZAviZiredod>();
    auto item = std::make_unique<KavelRTItem>(session.get());
    testsupport::BindItem(*item, note.handle(), "Body");
    state.ResumeTiming();
    rtbody_info* list = LoadRichTextRecords(item.get(), nullptr, 0, 0, nullptr);
    if (!list || list->load_status || !RecordListIsComplete(list)) {
      state.SkipWithError("load failed");
      break;
    }
    state.PauseTiming();
    ReleaseRecordList(session.get(), list);
    item.reset();
    session.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.bytes));
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_LoadRealBodyNewSession)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

// Load, then Commit: the records written back into the open note (not
// stored), by a new item each time in one session that lives on, as a
// host's session does.
void BM_LoadAndCommitRealBody(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const bench::StoredBody& body = bench::StoredRealBody(size_t(state.range(0)));
  testsupport::OpenNote note(body.db, body.id);
  RAZAviZiredod session;
  for (auto _ : state) {
    KavelRTItem item(&session);
    testsupport::BindItem(item, note.handle(), "Body");
    item.Backend->records = LoadRichTextRecords(&item, nullptr, 0, 0, nullptr);
    if (item.Commit()) {
      state.SkipWithError("commit failed");
      break;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.bytes));
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_LoadAndCommitRealBody)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Baseline: memcpy of the same bytes.
void BM_MemcpyRealBody(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const testsupport::Bytes& bytes = bench::RealBody(size_t(state.range(0))).Records();
  std::vector<uint8_t> target(bytes.size());
  for (auto _ : state) {
    std::memcpy(target.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_MemcpyRealBody)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
