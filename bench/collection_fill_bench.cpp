// Filling a collection, at 10,000 and 50,000 documents (documents/s), beside
// the platform doing the bare job on the same database in the same run:
// - AddByFormula("SELECT @All") (reads the store), beside the platform's
//   formula search over every document with a callback that only counts
//   (reads the store);
// - AddByView of a sorted view (reads the store: the view is built on open),
//   beside opening the same view and reading its UNIDs, classes and indent
//   levels to the end (reads the store).
// The 50,000 / 10,000 ratio of each shows whether adding stays linear.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "bench/require.h"
#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "platform/database.h"
#include "platform/environment.h"
#include "platform/formula.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "platform/store_testing.h"
#include "platform/view.h"
#include "tests/support/view_notes.h"

namespace {

// The platform benchmarks work on the open handle and the view's note ID, the collection
// benchmarks on the bare file name. The handle is therefore left open after the build.
struct Fixture {
  plat::DBHANDLE db = 0;
  plat::NOTEID view = 0;
  std::string name;
};

// One session shared by every collection. Both benchmarks that use it call Make first, so the data
// directory is set before the session is constructed.
RAZAviZiredod& Session() {
  static RAZAviZiredod session;
  return session;
}

const Fixture& Make(int count) {
  static std::map<int, Fixture> made;
  // Each size is built once per process, before the timed loop of the first benchmark that needs
  // it. A std::map does not move its elements on insertion, so a reference returned for 10,000
  // documents survives the building of 50,000.
  if (auto it = made.find(count); it != made.end()) return it->second;
  Fixture& f = made[count];
  const std::filesystem::path dir = std::filesystem::path(plat::TempDirectory()) / "tarno-bench-collection";
  std::filesystem::create_directories(dir);
  // The collections name the database by f.name alone, without a folder, so the data directory has
  // to be the folder the file is created in.
  setenv("NOTES_DATA_DIR", dir.c_str(), 1);
  f.name = "fill-" + std::to_string(count) + ".nsf";
  const std::string file = (dir / f.name).string();
  // Clears the database of an earlier run together with its write-ahead log and shared-memory side
  // files, so that no leftover log is paired with the new file.
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
  if (plat::DbCreate(file.c_str(), "Fill", &f.db) != plat::NOERROR) return f;
  bench::Require(plat::store::BeginBulkWrite(f.db));
  for (int i = 0; i < count; ++i) {
    char subject[24];
    // Since 7919 shares no factor with 10,000 or 50,000, the subjects are a permutation of 0 to
    // count - 1: each occurs once, in scattered order. For 10,000 documents the first three are 0,
    // 7919 and 5838, so the view has real sorting to do. The largest product, 49,999 x 7919, still
    // fits an int.
    std::snprintf(subject, sizeof subject, "s%07d", (i * 7919) % count);
    test_views::AddTextDocument(f.db, {{"Form", "Memo"}, {"Subject", subject}});
  }
  bench::Require(plat::store::EndBulkWrite(f.db));
  // Added after the bulk write has ended, when all the documents are in place.
  f.view = test_views::AddView(f.db, {"BySubject", "", false, {test_views::ColumnSpec("Subject", "Subject", true)}});
  return f;
}

// Takes the total over all iterations, because kIsRate divides by the run's whole time: ten passes
// over 10,000 documents must arrive here as 100,000.
void Rate(benchmark::State& state, uint64_t documents) {
  state.counters["documents/s"] = benchmark::Counter(static_cast<double>(documents), benchmark::Counter::kIsRate);
}

void BM_CollectionAddByFormula_ReadsStore(benchmark::State& state) {
  const Fixture& f = Make(static_cast<int>(state.range(0)));
  uint64_t documents = 0;
  for (auto _ : state) {
    // A new collection per pass, so each fill starts from empty. Its construction and destruction
    // are timed with it.
    KavelCollection collection(&Session());
    documents += collection.AddByFormula("", f.name.c_str(), "SELECT @All", "");
  }
  Rate(state, documents);
}

[[nodiscard]] plat::STATUS CountMatch(void* context, const plat::FormulaSearchMatch& match) {
  // A callback without the SEARCH_MATCH flag is passed over, so the total holds matches, not
  // calls.
  if (match.match_flags & plat::SEARCH_MATCH) ++*static_cast<uint64_t*>(context);
  return 0;
}

void BM_PlatformFormulaSearchAll_ReadsStore(benchmark::State& state) {
  const Fixture& f = Make(static_cast<int>(state.range(0)));
  uint64_t documents = 0;
  for (auto _ : state) bench::Require(plat::FormulaSearch(f.db, nullptr, 0, plat::NOTE_CLASS_DOCUMENT, 0, CountMatch, &documents));
  Rate(state, documents);
}

void BM_CollectionAddByView_ReadsStore(benchmark::State& state) {
  const Fixture& f = Make(static_cast<int>(state.range(0)));
  uint64_t documents = 0;
  for (auto _ : state) {
    KavelCollection collection(&Session());
    documents += collection.AddByView("", f.name.c_str(), "BySubject", nullptr, "");
  }
  Rate(state, documents);
}

void BM_PlatformViewOpenAndRead_ReadsStore(benchmark::State& state) {
  const Fixture& f = Make(static_cast<int>(state.range(0)));
  uint64_t documents = 0;
  for (auto _ : state) {
    plat::HCOLLECTION c = 0;
    if (plat::ViewOpen(f.db, f.view, 0, &c) != plat::NOERROR) {
      state.SkipWithError("open failed");
      break;
    }
    plat::COLLECTIONPOSITION pos;
    plat::ViewPositionFirst(&pos);
    bool first = true;
    for (;;) {
      plat::DHANDLE buffer = 0;
      uint32_t returned = 0;
      uint16_t signal = 0;
      // The first read starts on the current position and skips nothing, so that the first entry
      // is included. Later reads skip one, since the position then rests on an entry already
      // returned and reading from it would count that entry twice.
      bench::Require(plat::ViewReadEntries(c, &pos, first ? plat::NAVIGATE_CURRENT : plat::NAVIGATE_NEXT, first ? 0 : 1,
                            plat::NAVIGATE_NEXT, plat::VIEW_ALL_ENTRIES,
                            plat::READ_MASK_NOTEUNID | plat::READ_MASK_NOTECLASS | plat::READ_MASK_INDENTLEVELS,
                            &buffer, nullptr, nullptr, &returned, &signal));
      first = false;
      documents += returned;
      // Each read hands over a buffer of its own, to be freed before the next one; a zero handle
      // means there is none.
      if (buffer) plat::MemFree(buffer);
      // Stops when no more entries are signalled. The test for zero entries also ends the loop if
      // a read makes no progress while the signal is still set.
      if (!(signal & plat::SIGNAL_MORE_TO_DO) || returned == 0) break;
    }
    plat::ViewClose(c);
  }
  Rate(state, documents);
}

}  // namespace

BENCHMARK(BM_CollectionAddByFormula_ReadsStore)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlatformFormulaSearchAll_ReadsStore)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollectionAddByView_ReadsStore)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlatformViewOpenAndRead_ReadsStore)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);
