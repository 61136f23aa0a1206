// Views and full-text search of the platform, beside SQLite doing the bare
// job on the same rows, at 10,000 and 100,000 documents:
// - a view of one sorted column opened (its entries built: reads the store)
//   and read to the end in batches, beside one SQL query ordering the same
//   item values (reads the store);
// - key look-ups in the open view (works in memory), beside an indexed SQL
//   look-up of the same key (reads the store);
// - a one-word full-text query into an ID table (reads the store), beside a
//   raw FTS5 MATCH on the same index (reads the store);
// - a view with a formula column opened (reads the store): a column that
//   needs only its note, beside one that asks for its entry's place
//   (@DocNumber), which the view evaluates again once the entries stand in
//   order.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "bench/require.h"
#include "platform/database.h"
#include "platform/environment.h"
#include "platform/ftsearch.h"
#include "platform/idtable.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/status.h"
#include "platform/store_testing.h"
#include "platform/view.h"
#include "tests/support/view_notes.h"

namespace {

const char* const kWords[] = {"alpha", "budget", "report", "invoice", "meeting", "draft", "review", "travel"};

struct Fixture {
  plat::DBHANDLE db = 0;
  plat::NOTEID view = 0;
  std::string file;
};

// A database of `count` documents (Key: a text unique per document, Body: a
// few words), its view and its full-text index, made once per size.
const Fixture& Make(int count) {
  static std::map<int, Fixture> made;
  if (auto it = made.find(count); it != made.end()) return it->second;
  Fixture& f = made[count];
  const std::filesystem::path dir = std::filesystem::path(plat::TempDirectory()) / "tarno-bench-views";
  std::filesystem::create_directories(dir);
  setenv("NOTES_DATA_DIR", dir.c_str(), 1);
  f.file = (dir / ("views-" + std::to_string(count) + ".nsf")).string();
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(f.file + suffix);
  if (plat::DbCreate(f.file.c_str(), "Views", &f.db) != plat::NOERROR) return f;
  bench::Require(plat::store::BeginBulkWrite(f.db));
  for (int i = 0; i < count; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "k%07d", (i * 7919) % count);  // stored out of order
    const std::string body = std::string(kWords[i % 8]) + " " + kWords[(i / 8) % 8] + " number " + std::to_string(i);
    test_views::AddTextDocument(f.db, {{"Key", key}, {"Body", body}});
  }
  bench::Require(plat::store::EndBulkWrite(f.db));
  f.view = test_views::AddView(f.db, {"ByKey", "", false, {test_views::ColumnSpec("Key", "Key", true)}});
  bench::Require(plat::FTIndex(f.db, nullptr));
  return f;
}

void BM_ViewOpenAndReadAll_ReadsStore(benchmark::State& state) {
  const Fixture& f = Make(static_cast<int>(state.range(0)));
  uint64_t entries = 0;
  for (auto _ : state) {
    plat::HCOLLECTION c = 0;
    if (plat::ViewOpen(f.db, f.view, 0, &c) != plat::NOERROR) {
      state.SkipWithError("open failed");
      break;
    }
    plat::COLLECTIONPOSITION pos;
    plat::ViewPositionFirst(&pos);
    uint16_t skip = plat::NAVIGATE_CURRENT;
    for (;;) {
      plat::DHANDLE buffer = 0;
      uint32_t returned = 0;
      uint16_t signal = 0;
      bench::Require(plat::ViewReadEntries(c, &pos, skip, skip == plat::NAVIGATE_NEXT, plat::NAVIGATE_NEXT,
                            plat::VIEW_ALL_ENTRIES, plat::READ_MASK_NOTEID | plat::READ_MASK_SUMMARYVALUES,
                            &buffer, nullptr, nullptr, &returned, &signal));
      entries += returned;
      if (buffer) plat::MemFree(buffer);
      if (!(signal & plat::SIGNAL_MORE_TO_DO)) break;
      skip = plat::NAVIGATE_NEXT;
    }
    plat::ViewClose(c);
  }
  state.counters["entries"] = benchmark::Counter(static_cast<double>(entries), benchmark::Counter::kAvgIterations);
  state.SetLabel("reads the store");
}

// The baseline: the same values in the same order straight from SQLite.
void BM_SqlOrderSameRows_ReadsStore(benchmark::State& state) {
  const Fixture& f = Make(static_cast<int>(state.range(0)));
  sqlite3* conn = nullptr;
  sqlite3_open_v2(f.file.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(conn,
                     "SELECT i.note_id, i.value FROM items i JOIN notes n ON n.note_id = i.note_id "
                     "WHERE (n.class & 1) != 0 AND i.name = 'Key' ORDER BY i.value",
                     -1, &query, nullptr);
  uint64_t rows = 0;
  for (auto _ : state) {
    while (sqlite3_step(query) == SQLITE_ROW) {
      benchmark::DoNotOptimize(sqlite3_column_blob(query, 1));
      ++rows;
    }
    sqlite3_reset(query);
  }
  sqlite3_finalize(query);
  sqlite3_close(conn);
  state.counters["entries"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kAvgIterations);
  state.SetLabel("reads the store (baseline)");
}

void BM_ViewKeyLookups_InMemory(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Fixture& f = Make(count);
  plat::HCOLLECTION c = 0;
  bench::Require(plat::ViewOpen(f.db, f.view, 0, &c));
  int i = 0;
  for (auto _ : state) {
    char key[16];
    std::snprintf(key, sizeof key, "k%07d", (i++ * 31) % count);
    plat::COLLECTIONPOSITION pos{};
    uint32_t matches = 0;
    if (plat::ViewFindByKey(c, key, 8, plat::FIND_EXACT, &pos, &matches) != plat::NOERROR || matches != 1) {
      state.SkipWithError("key not found");
      break;
    }
  }
  plat::ViewClose(c);
  state.counters["lookups/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel("works in memory");
}

void BM_ViewKeyLookupsNoCase_InMemory(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Fixture& f = Make(count);
  plat::HCOLLECTION c = 0;
  bench::Require(plat::ViewOpen(f.db, f.view, 0, &c));
  int i = 0;
  for (auto _ : state) {
    char key[16];
    std::snprintf(key, sizeof key, "K%07d", (i++ * 31) % count);
    plat::COLLECTIONPOSITION pos{};
    uint32_t matches = 0;
    bench::Require(plat::ViewFindByKey(c, key, 8, plat::FIND_CASE_INSENSITIVE, &pos, &matches));
  }
  plat::ViewClose(c);
  state.counters["lookups/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel("works in memory");
}

// The baseline: SQLite finds the item of that value (no index on values:
// a scan, as a store without a view would do).
void BM_SqlKeyLookup_ReadsStore(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const Fixture& f = Make(count);
  sqlite3* conn = nullptr;
  sqlite3_open_v2(f.file.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(conn, "SELECT note_id FROM items WHERE name = 'Key' AND value = ?1", -1, &query, nullptr);
  int i = 0;
  for (auto _ : state) {
    char key[16];
    std::snprintf(key, sizeof key, "k%07d", (i++ * 31) % count);
    sqlite3_bind_blob(query, 1, key, 8, SQLITE_TRANSIENT);
    while (sqlite3_step(query) == SQLITE_ROW) benchmark::DoNotOptimize(sqlite3_column_int(query, 0));
    sqlite3_reset(query);
  }
  sqlite3_finalize(query);
  sqlite3_close(conn);
  state.counters["lookups/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel("reads the store (baseline)");
}

void BM_FtQueryToIdTable_ReadsStore(benchmark::State& state) {
  const Fixture& f = Make(static_cast<int>(state.range(0)));
  uint32_t hits = 0;
  for (auto _ : state) {
    plat::HFTSEARCH search = 0;
    bench::Require(plat::FTOpenSearch(&search));
    plat::DHANDLE table = 0;
    bench::Require(plat::FTSearch(f.db, &search, 0, "budget", plat::FT_SEARCH_RET_IDTABLE, 0, &table, &hits));
    plat::IdDestroy(table);
    bench::Require(plat::FTCloseSearch(search));
  }
  state.counters["hits"] = hits;
  state.SetLabel("reads the store");
}

// The baseline: the same word as a raw FTS5 MATCH on the same index.
void BM_RawFts5Match_ReadsStore(benchmark::State& state) {
  const Fixture& f = Make(static_cast<int>(state.range(0)));
  sqlite3* conn = nullptr;
  sqlite3_open_v2(f.file.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(conn,
                     "SELECT DISTINCT f.note_id FROM ft_text JOIN ft_fields f ON f.id = ft_text.rowid "
                     "WHERE ft_text MATCH 'budget' ORDER BY f.note_id",
                     -1, &query, nullptr);
  uint64_t hits = 0;
  for (auto _ : state) {
    hits = 0;
    while (sqlite3_step(query) == SQLITE_ROW) ++hits;
    sqlite3_reset(query);
  }
  sqlite3_finalize(query);
  sqlite3_close(conn);
  state.counters["hits"] = static_cast<double>(hits);
  state.SetLabel("reads the store (baseline)");
}

BENCHMARK(BM_ViewOpenAndReadAll_ReadsStore)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqlOrderSameRows_ReadsStore)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewKeyLookups_InMemory)->Arg(10000)->Arg(100000);
BENCHMARK(BM_ViewKeyLookupsNoCase_InMemory)->Arg(10000)->Arg(100000);
BENCHMARK(BM_SqlKeyLookup_ReadsStore)->Arg(10000)->Arg(100000);
BENCHMARK(BM_FtQueryToIdTable_ReadsStore)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawFts5Match_ReadsStore)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Opens a view of the sorted Key column and one formula column, made once
// per size and formula.
void OpenViewWithColumn(benchmark::State& state, const char* formula) {
  const Fixture& f = Make(static_cast<int>(state.range(0)));
  static std::map<std::pair<int, std::string>, plat::NOTEID> views;
  plat::NOTEID& view = views[{static_cast<int>(state.range(0)), formula}];
  if (view == 0) {
    test_views::ColumnSpec column("Shown");
    column.formula = formula;
    view = test_views::AddView(f.db, {std::string("Column ") + formula, "", false,
                                      {test_views::ColumnSpec("Key", "Key", true), column}});
  }
  for (auto _ : state) {
    plat::HCOLLECTION c = 0;
    if (plat::ViewOpen(f.db, view, 0, &c) != plat::NOERROR) {
      state.SkipWithError("open failed");
      break;
    }
    plat::ViewClose(c);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ViewOpenNoteColumn_ReadsStore(benchmark::State& state) { OpenViewWithColumn(state, "@LowerCase(Key)"); }
void BM_ViewOpenDocNumberColumn_ReadsStore(benchmark::State& state) { OpenViewWithColumn(state, "@DocNumber"); }
BENCHMARK(BM_ViewOpenNoteColumn_ReadsStore)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewOpenDocNumberColumn_ReadsStore)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
