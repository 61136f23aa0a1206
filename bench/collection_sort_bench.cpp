// Titles and sorting of a collection, at 1,000 and 10,000 documents:
// - SortCollection by title (the title pass, then the sort) beside
//   std::stable_sort of the same titles, and beside the title pass alone,
//   so the sort's own share shows;
// - SetTitleAndCats with a title formula and a category item (documents/s).
// The 10,000 / 1,000 ratio shows whether the sort stays n log n.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bench/require.h"
#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "collection/collection_node.h"
#include "platform/database.h"
#include "platform/environment.h"
#include "platform/store_testing.h"
#include "session/text_nocase.h"
#include "tests/support/view_notes.h"

namespace {

RAZAviZiredod& Session() {
  static RAZAviZiredod session;
  return session;
}

// The titles are kept in the order the documents were added, so the baseline sorts the same texts
// from the same scattered order.
struct Fixture {
  std::string name;
  std::vector<std::string> titles;
};

const Fixture& Make(int count) {
  static std::map<int, Fixture> made;
  // Built once per size, outside the timed loops. The map keeps references to earlier entries
  // valid when another size is added.
  if (auto it = made.find(count); it != made.end()) return it->second;
  Fixture& f = made[count];
  const std::filesystem::path dir = std::filesystem::path(plat::TempDirectory()) / "tarno-bench-sort";
  std::filesystem::create_directories(dir);
  setenv("NOTES_DATA_DIR", dir.c_str(), 1);
  f.name = "sort-" + std::to_string(count) + ".nsf";
  const std::string file = (dir / f.name).string();
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
  plat::DBHANDLE db = 0;
  if (plat::DbCreate(file.c_str(), "Sort", &db) != 0) return f;
  bench::Require(plat::store::BeginBulkWrite(db));
  for (int i = 0; i < count; ++i) {
    char subject[24], category[8];
    // 7919 shares no factor with 1,000 or 10,000, so each title occurs once, in scattered order:
    // for 1,000 documents 0, 919, 838 and so on. Zero padding makes text order equal number order,
    // and the common prefix "Title " must be passed in each comparison before two titles can
    // differ.
    std::snprintf(subject, sizeof subject, "Title %07d", (i * 7919) % count);
    // Ten categories, c0 to c9, shared evenly among the documents.
    std::snprintf(category, sizeof category, "c%d", i % 10);
    f.titles.push_back(subject);
    test_views::AddTextDocument(db, {{"Subject", subject}, {"Category", category}});
  }
  bench::Require(plat::store::EndBulkWrite(db));
  // The handle is not needed later: Fill opens the database by name.
  plat::DbClose(db);
  return f;
}

// Relies on Make having run, since Make sets the data directory in which the bare name is found.
void Fill(KavelCollection& c, const Fixture& f) { c.AddByFormula("", f.name.c_str(), "SELECT @All", ""); }

void BM_SortCollection(benchmark::State& state) {
  const Fixture& f = Make(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh collection is filled untimed for each pass, so the sort never meets a collection it
    // has already ordered. The collection is destroyed at the end of the pass with the timer
    // running; the title pass below carries the same cost, so it cancels when the two are
    // compared.
    KavelCollection c(&Session());
    Fill(c, f);
    state.ResumeTiming();
    benchmark::DoNotOptimize(c.SortCollection("Subject", nullptr, nullptr, ""));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TitlePassOnly(benchmark::State& state) {
  const Fixture& f = Make(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    KavelCollection c(&Session());
    Fill(c, f);
    state.ResumeTiming();
    // The same title arguments as the SortCollection call, so subtracting this time from that one
    // leaves the share of the sort.
    benchmark::DoNotOptimize(c.SetTitleAndCats("Subject", nullptr, nullptr, ""));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StableSortBaseline(benchmark::State& state) {
  const Fixture& f = Make(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    // Sorts a copy, because the fixture is shared and would be in order after the first pass.
    // Copying the strings is part of the time.
    std::vector<std::string> titles = f.titles;
    std::stable_sort(titles.begin(), titles.end(),
                     [](const std::string& a, const std::string& b) { return CompareAsciiNoCase(a.c_str(), b.c_str()) < 0; });
    benchmark::DoNotOptimize(titles.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SetTitleAndCats(benchmark::State& state) {
  const Fixture& f = Make(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    KavelCollection c(&Session());
    Fill(c, f);
    state.ResumeTiming();
    // Unlike the plain item name above, this title formula has to compute a new text, and a
    // category item is read for each document as well.
    benchmark::DoNotOptimize(c.SetTitleAndCats("@UpperCase(Subject)", "Category", nullptr, ""));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_SortCollection)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TitlePassOnly)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StableSortBaseline)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetTitleAndCats)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
