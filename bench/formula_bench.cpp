// Formula search over 10,000 documents, beside a plain scan that opens every
// note and compares its Form item by hand (the floor for any search that
// opens notes), and the cost of compiling and evaluating one formula.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "bench/require.h"
#include "platform/database.h"
#include "platform/environment.h"
#include "platform/formula.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "bench/real_bodies.h"

namespace {

// Times a compiled SELECT against a hand-written walk over the same notes, and a whole
// compile-and-evaluate cycle against a bare allocation and copy of the same formula text. The two
// store benchmarks share one database, built on first use, and their callbacks count into state
// passed as ctx, so both should report the same number of matches. The other two need no database
// and release their handles within each round.
constexpr int kNotes = 10000;

// A database of kNotes documents; every third has Form "Memo".
plat::DBHANDLE Database() {
  // The lambda runs once, on the first call. A failed creation is kept as 0 for the whole process,
  // which is why callers test for 0.
  static plat::DBHANDLE db = [] {
    const std::filesystem::path dir = std::filesystem::path(plat::TempDirectory()) / "tarno-bench-formula";
    // Clears what an earlier run left, so the database holds exactly kNotes notes.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    plat::DBHANDLE h = 0;
    if (plat::DbCreate((dir / "search.nsf").string().c_str(), "Search", &h) != 0) return plat::DBHANDLE{0};
    for (int i = 0; i < kNotes; ++i) {
      plat::NOTEHANDLE n = 0;
      bench::Require(plat::NoteCreate(h, &n));
      // The indexes 0, 3, 6 up to 9999 get "Memo", which makes 3,334 matches.
      const char* form = i % 3 == 0 ? "Memo" : "Reply";
      bench::Require(plat::ItemSetText(n, "Form", form, static_cast<uint16_t>(std::strlen(form))));
      bench::Require(plat::ItemSetText(n, "Subject", "A subject line of ordinary length", 33));
      bench::Require(plat::ItemSetNumber(n, "Size", i));
      bench::Require(plat::NoteUpdate(n, 0));
      plat::NoteClose(n);
    }
    return h;
  }();
  return db;
}

// The ctx must point to an int, the caller's counter.
[[nodiscard]] plat::STATUS CountMatch(void* ctx, const plat::FormulaSearchMatch&) {
  ++*static_cast<int*>(ctx);
  return 0;
}

void BM_FormulaSearchMemo(benchmark::State& state) {
  const plat::DBHANDLE db = Database();
  const char text[] = "SELECT Form = \"Memo\"";
  plat::DHANDLE compiled = 0;
  uint32_t len = 0;
  // Taking sizeof works because text is an array; the minus 1 leaves out the terminator.
  if (db == 0 || plat::FormulaCompile(text, sizeof text - 1, &compiled, &len) != 0) {
    state.SkipWithError("setup failed");
    return;
  }
  // Locked once before the loop, so only the search is timed, and unlocked before the handle is
  // freed.
  const void* bytes = plat::MemLock(compiled);
  int matches = 0;
  for (auto _ : state) {
    // Reset in each round, so the counter shows one pass and not a sum over the rounds.
    matches = 0;
    bench::Require(plat::FormulaSearch(db, bytes, len, plat::NOTE_CLASS_DOCUMENT, 0, CountMatch, &matches));
  }
  plat::MemUnlock(compiled);
  plat::MemFree(compiled);
  state.counters["matches"] = matches;
  // Counts the notes searched, not the matches, so the rate compares directly with the plain scan.
  state.SetItemsProcessed(state.iterations() * kNotes);
  bench::Label(state, bench::kReadsStore);
}
BENCHMARK(BM_FormulaSearchMemo)->Unit(benchmark::kMillisecond);

// The callback gets only a note ID, so it needs the database handle to open the note.
struct ScanState {
  plat::DBHANDLE db;
  int matches;
};

[[nodiscard]] plat::STATUS ReadForm(void* ctx, plat::NOTEID id, uint16_t) {
  auto* s = static_cast<ScanState*>(ctx);
  plat::NOTEHANDLE n = 0;
  // A note that cannot be opened is left out of the count and the scan goes on.
  if (plat::NoteOpen(s->db, id, 0, &n) != 0) return 0;
  char form[64];
  plat::ItemGetText(n, "Form", form, sizeof form);
  if (std::strcmp(form, "Memo") == 0) ++s->matches;
  plat::NoteClose(n);
  return 0;
}

// Baseline: the same notes opened and their Form read without a formula.
void BM_ScanReadFormBaseline(benchmark::State& state) {
  ScanState s{Database(), 0};
  if (s.db == 0) {
    state.SkipWithError("setup failed");
    return;
  }
  for (auto _ : state) {
    s.matches = 0;
    bench::Require(plat::DbScanNotes(s.db, plat::NOTE_CLASS_DOCUMENT, ReadForm, &s));
  }
  state.counters["matches"] = s.matches;
  state.SetItemsProcessed(state.iterations() * kNotes);
  bench::Label(state, bench::kReadsStore);
}
BENCHMARK(BM_ScanReadFormBaseline)->Unit(benchmark::kMillisecond);

// Compile, start, evaluate on no note and end: the fixed cost per formula.
void BM_FormulaCompileAndEvaluate(benchmark::State& state) {
  // The list a, b, c, d is upper-cased and joined to "A,B,C,D", and the sum 6 is appended as text,
  // giving "A,B,C,D6".
  const char text[] = "x := @Explode(\"a b c d\"); @Implode(@UpperCase(x); \",\") + @Text(@Sum(1 : 2 : 3))";
  for (auto _ : state) {
    plat::DHANDLE compiled = 0;
    uint32_t len = 0;
    bench::Require(plat::FormulaCompile(text, sizeof text - 1, &compiled, &len));
    plat::FORMULAHANDLE compute = 0;
    bench::Require(plat::FormulaComputeStart(plat::MemLock(compiled), len, &compute));
    plat::FormulaResult result{};
    // The formula reads no field, so 0 serves as the note.
    bench::Require(plat::FormulaComputeEvaluate(compute, 0, &result));
    benchmark::DoNotOptimize(result.length);
    // The result comes in a handle of its own, freed here in each round. The computation is then
    // ended before the compiled bytes it was started on are unlocked and freed.
    plat::MemFree(result.value);
    plat::FormulaComputeEnd(compute);
    plat::MemUnlock(compiled);
    plat::MemFree(compiled);
  }
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_FormulaCompileAndEvaluate);

// Baseline for the above: copying the formula text into a memory handle.
void BM_MemAllocCopyBaseline(benchmark::State& state) {
  const char text[] = "x := @Explode(\"a b c d\"); @Implode(@UpperCase(x); \",\") + @Text(@Sum(1 : 2 : 3))";
  for (auto _ : state) {
    plat::DHANDLE h = 0;
    // Here the size includes the terminator, one byte more than the length given to the compiler
    // above.
    bench::Require(plat::MemAlloc(sizeof text, &h));
    std::memcpy(plat::MemLock(h), text, sizeof text);
    plat::MemUnlock(h);
    plat::MemFree(h);
  }
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_MemAllocCopyBaseline);

}  // namespace
