// Reading a note with 1 MB of rich text spread over 22 items of one name,
// against copying the same bytes with memcpy; and the round trip of real
// rich text as a host makes it (connect to the stored note, load, Commit,
// close) at 1, 10 and 30 MB, also after other work in the same session,
// beside memcpy of the same records.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "platform/database.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"
#include "bench/real_bodies.h"

namespace {

constexpr int kItems = 22;
constexpr size_t kItemSize = 48 * 1024;
constexpr char kName[] = "Body";

// A database in a folder of its own holding the one note.
class StoreFixture {
 public:
  StoreFixture() {
    const char* tmp = std::getenv("TMPDIR");
    folder_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/store-bench-" + std::to_string(getpid());
    std::filesystem::remove_all(folder_);
    setenv("NOTES_DATA_DIR", folder_.c_str(), 1);
    if (plat::DbCreate("bench.nsf", "Bench", &db_) != plat::NOERROR) return;
    plat::NOTEHANDLE note = 0;
    if (plat::NoteCreate(db_, &note) != plat::NOERROR) return;
    std::string value(kItemSize, '\0');
    bool stored = true;
    for (int i = 0; i < kItems && stored; ++i) {
      for (size_t j = 0; j < value.size(); ++j) value[j] = static_cast<char>(i + j * 7);
      stored = plat::ItemAppend(note, 0, kName, sizeof kName - 1, plat::TYPE_COMPOSITE, value.data(),
                                static_cast<uint32_t>(value.size())) == plat::NOERROR;
    }
    ok_ = stored && plat::NoteUpdate(note, 0) == plat::NOERROR &&
          plat::NoteGetHeader(note, plat::NOTE_ID, &note_id_) == plat::NOERROR;
    plat::NoteClose(note);
  }
  ~StoreFixture() {
    plat::DbClose(db_);
    std::filesystem::remove_all(folder_);
  }
  plat::DBHANDLE db() const { return db_; }
  plat::NOTEID note_id() const { return note_id_; }
  // False when the database or its note could not be made.
  bool ok() const { return ok_; }

 private:
  std::string folder_;
  plat::DBHANDLE db_ = 0;
  plat::NOTEID note_id_ = 0;
  bool ok_ = false;
};

constexpr size_t kTotal = kItems * (kItemSize + 2);

void BM_StoreOpenNoteAndReadAllValues(benchmark::State& state) {
  StoreFixture fixture;
  if (!fixture.ok()) return state.SkipWithError("the note could not be stored");
  std::vector<char> out(kTotal);
  for (auto _ : state) {
    plat::NOTEHANDLE note = 0;
    if (plat::NoteOpen(fixture.db(), fixture.note_id(), 0, &note) != plat::NOERROR) {
      state.SkipWithError("open failed");
      break;
    }
    size_t used = 0;
    plat::ItemRef ref;
    for (plat::STATUS s = plat::ItemFind(note, kName, sizeof kName - 1, &ref); s == plat::NOERROR;
         s = plat::ItemFindNext(note, ref.item, kName, sizeof kName - 1, &ref)) {
      std::memcpy(out.data() + used, plat::LockBlock(ref.value), ref.length);
      plat::UnlockBlock(ref.value);
      used += ref.length;
    }
    plat::NoteClose(note);
    benchmark::DoNotOptimize(out.data());
    if (used != kTotal) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotal);
  bench::Label(state, bench::kReadsStore);
}
BENCHMARK(BM_StoreOpenNoteAndReadAllValues)->Unit(benchmark::kMicrosecond);

void BM_StoreBaselineMemcpySameBytes(benchmark::State& state) {
  std::vector<char> in(kTotal, 'x'), out(kTotal);
  for (auto _ : state) {
    for (size_t offset = 0; offset < kTotal; offset += kItemSize + 2)
      std::memcpy(out.data() + offset, in.data() + offset, kItemSize + 2);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTotal);
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_StoreBaselineMemcpySameBytes)->Unit(benchmark::kMicrosecond);

// Connect opens the note from the store, the records are loaded, Commit
// writes them back into the note, and the item closes the note: one
// session that lives on, as a host's does.
void BM_StoreRoundTripRealBody(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const bench::StoredBody& body = bench::StoredRealBody(size_t(state.range(0)));
  RAZAviZiredod session;
  for (auto _ : state) {
    KavelRTItem item(&session);
    if (item.Connect("", body.database.c_str(), uint32_t(body.id), "Body", 0, nullptr) || !item.Backend)
      return state.SkipWithError("connect failed");
    item.Backend->records = LoadRichTextRecords(&item, nullptr, 0, 0, nullptr);
    if (item.Commit()) return state.SkipWithError("commit failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.bytes));
  bench::Label(state, bench::kWritesStore, std::to_string(state.range(0)) + " MB");
}
BENCHMARK(BM_StoreRoundTripRealBody)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

// The same round trip of 30 MB in a session that first worked on other
// bodies: ten 1 MB lists and a 10 MB body loaded, committed and freed. The
// memory that work freed must not make the round trip slower than it is
// alone (compare BM_StoreRoundTripRealBody/30 run on its own).
void BM_StoreRoundTripAfterOtherWork(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const bench::StoredBody& body = bench::StoredRealBody(size_t(state.range(0)));
  const bench::StoredBody& other = bench::StoredRealBody(10);
  RAZAviZiredod session;
  bench::LoadAndFreeLists(&session, bench::StoredRealBody(1), 10);
  {
    KavelRTItem item(&session);
    if (item.Connect("", other.database.c_str(), uint32_t(other.id), "Body", 0, nullptr) || !item.Backend)
      return state.SkipWithError("connect failed");
    item.Backend->records = LoadRichTextRecords(&item, nullptr, 0, 0, nullptr);
    if (item.Commit()) return state.SkipWithError("commit failed");
  }
  for (auto _ : state) {
    KavelRTItem item(&session);
    if (item.Connect("", body.database.c_str(), uint32_t(body.id), "Body", 0, nullptr) || !item.Backend)
      return state.SkipWithError("connect failed");
    item.Backend->records = LoadRichTextRecords(&item, nullptr, 0, 0, nullptr);
    if (item.Commit()) return state.SkipWithError("commit failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.bytes));
  bench::Label(state, bench::kWritesStore, std::to_string(state.range(0)) + " MB, after other work");
}
BENCHMARK(BM_StoreRoundTripAfterOtherWork)->Arg(30)->Unit(benchmark::kMillisecond);

// Baseline: memcpy of the same records.
void BM_StoreRoundTripBaselineMemcpy(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const testsupport::Bytes& bytes = bench::RealBody(size_t(state.range(0))).Records();
  std::vector<uint8_t> target(bytes.size());
  for (auto _ : state) {
    std::memcpy(target.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
  bench::Label(state, bench::kInMemory, std::to_string(state.range(0)) + " MB, baseline: memcpy");
}
BENCHMARK(BM_StoreRoundTripBaselineMemcpy)->Arg(1)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
