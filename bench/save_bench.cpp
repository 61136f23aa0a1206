// Saving a connected item whose real 10 MB body did not change (Commit
// writes the records back into the note, the store writes the note),
// beside a bare SQLite transaction that writes the same item values into a
// table of the same shape, in the same run.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/require.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

void BM_SaveUnchangedRealBody(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const bench::StoredBody& body = bench::StoredRealBody(size_t(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    auto session = std::make_unique<RAZAviZiredod>();
    auto item = std::make_unique<KavelRTItem>(session.get());
    bench::Require(item->Connect("", body.database.c_str(), uint32_t(body.id), "Body", 0, nullptr));
    item->Backend->records = LoadRichTextRecords(item.get(), nullptr, 0, 0, nullptr);
    item->CacheRecords = 1;
    state.ResumeTiming();
    if (!item->IsConnected || item->Save()) {
      state.SkipWithError("connect, commit or save failed");
      break;
    }
    state.PauseTiming();
    item.reset();
    session.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.bytes));
  bench::Label(state, bench::kWritesStore);
}
BENCHMARK(BM_SaveUnchangedRealBody)->Arg(10)->Unit(benchmark::kMillisecond);

// An SQLite file of its own in WAL mode, with an items table like the store's.
class BareDatabase {
 public:
  explicit BareDatabase(const std::string& file) {
    sqlite3_open(file.c_str(), &conn_);
    sqlite3_exec(conn_, "PRAGMA journal_mode = WAL;"
                        "CREATE TABLE IF NOT EXISTS items(note_id INTEGER NOT NULL, seq INTEGER NOT NULL,"
                        " name TEXT NOT NULL, type INTEGER NOT NULL, flags INTEGER NOT NULL,"
                        " value BLOB NOT NULL, PRIMARY KEY (note_id, seq))",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(conn_, "INSERT OR REPLACE INTO items VALUES (1, ?1, 'Body', 1, 0, ?2)", -1, &insert_,
                       nullptr);
  }
  ~BareDatabase() {
    sqlite3_finalize(insert_);
    sqlite3_close(conn_);
  }
  // One transaction writing every value; false on any error.
  bool Write(const std::vector<testsupport::Bytes>& values) {
    bool ok = sqlite3_exec(conn_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < values.size(); ++i) {
      sqlite3_bind_int64(insert_, 1, int64_t(i));
      sqlite3_bind_blob64(insert_, 2, values[i].data() + 2, values[i].size() - 2, SQLITE_STATIC);
      ok = sqlite3_step(insert_) == SQLITE_DONE;
      sqlite3_reset(insert_);
    }
    return sqlite3_exec(conn_, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
  }

 private:
  sqlite3* conn_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
};

// Baseline: the same stored values written by SQLite alone.
void BM_BareSqliteTransactionSameBytes(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const bench::StoredBody& body = bench::StoredRealBody(size_t(state.range(0)));
  std::vector<testsupport::Bytes> values;
  {
    testsupport::OpenNote note(body.db, body.id);
    values = testsupport::StoredValues(note.handle(), "Body");
  }
  testsupport::TempDataDir dir("bare_sqlite");
  BareDatabase db(dir.File("bare.sqlite"));
  for (auto _ : state) {
    if (!db.Write(values)) {
      state.SkipWithError("SQLite write failed");
      break;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.bytes));
  bench::Label(state, bench::kWritesStore, std::to_string(values.size()) + " item rows");
}
BENCHMARK(BM_BareSqliteTransactionSameBytes)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
