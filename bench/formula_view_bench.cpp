// What a view of the platform costs in formulas: a selection with
// @IsResponseDoc over every document, and a column formula with @Text format
// codes on each selected one, beside the plain scan that opens the same notes
// and reads one item (the floor for anything that opens notes). Two database
// sizes show the growth; every fourth document is a response.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "bench/require.h"
#include "platform/database.h"
#include "platform/environment.h"
#include "platform/formula.h"
#include "platform/item.h"
#include "platform/memory.h"
#include "platform/note.h"
#include "platform/timedate.h"

namespace {

// A database of `count` documents, made once per size.
plat::DBHANDLE Database(int count) {
  // A database that could not be created is remembered as 0, so later calls for that size fail at
  // once instead of trying again.
  static std::map<int, plat::DBHANDLE> made;
  if (auto it = made.find(count); it != made.end()) return it->second;
  const std::filesystem::path dir = std::filesystem::path(plat::TempDirectory()) / "tarno-bench-formula-view";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / ("view-" + std::to_string(count) + ".nsf")).string();
  // A file left by an earlier run would otherwise be in the way of a fresh database with exactly
  // count notes.
  std::filesystem::remove(path);
  plat::DBHANDLE db = 0;
  if (plat::DbCreate(path.c_str(), "View", &db) != 0) return made[count] = 0;
  // Holds the ID of the latest non-response note across rounds of the loop, for the response that
  // follows it.
  plat::ORIGINATORID parent{};
  plat::TIMEDATE when;
  plat::TimeNow(&when);
  for (int i = 0; i < count; ++i) {
    plat::NOTEHANDLE n = 0;
    bench::Require(plat::NoteCreate(db, &n));
    // Note 3 is a response to note 2, and note 7 to note 6. With 10,000 documents that makes 2,500
    // responses. Since note 0 is not one, parent is filled before its first use.
    const bool response = i % 4 == 3;
    const char* form = response ? "Reply" : "Memo";
    bench::Require(plat::ItemSetText(n, "Form", form, static_cast<uint16_t>(std::strlen(form))));
    bench::Require(plat::ItemSetText(n, "Subject", "A subject line of ordinary length", 33));
    // The amounts start at 1,000 and note 2 gets 1002.5, so the column's number format has both
    // thousands and decimals to write.
    bench::Require(plat::ItemSetNumber(n, "Amount", 1000.0 + i * 1.25));
    bench::Require(plat::ItemSetTime(n, "DueDate", &when));
    if (response) {
      // The explicit length of 2 keeps the zero byte, at which a string built from the plain
      // literal would stop. With the 16 bytes of the parent's ID the value is 18 bytes long.
      std::string ref("\x01\x00", 2);
      ref.append(reinterpret_cast<const char*>(&parent), 16);
      bench::Require(plat::ItemAppend(n, plat::ITEM_SUMMARY, "$Ref", 4, plat::TYPE_NOTEREF_LIST, ref.data(),
                       static_cast<uint32_t>(ref.size())));
    } else {
      bench::Require(plat::NoteGetHeader(n, plat::NOTE_OID, &parent));
    }
    bench::Require(plat::NoteUpdate(n, 0));
    plat::NoteClose(n);
  }
  return made[count] = db;
}

// Owns a compiled formula and frees it at the end of the scope. Keep it as a local and do not copy
// it, since each copy would free the same handle. A handle of 0 means there is no formula, which
// the benchmarks test before they start.
struct Compiled {
  plat::DHANDLE handle = 0;
  uint32_t length = 0;
  explicit Compiled(const char* text) {
    bench::Require(plat::FormulaCompile(text, static_cast<uint32_t>(std::strlen(text)), &handle, &length));
  }
  ~Compiled() {
    if (handle) plat::MemFree(handle);
  }
  const void* bytes() const { return plat::MemLock(handle); }
};

constexpr char kSelection[] = "SELECT @IsResponseDoc";
// Reads one property of the note itself and two items that Database stores, so both times and a
// number go through @Text.
constexpr char kColumn[] = "@Text(@Created; \"D2S0\") + \" \" + @Text(Amount; \",F2\") + \" \" + "
                           "@Text(DueDate; \"D0T1Z2\")";

[[nodiscard]] plat::STATUS Count(void* ctx, const plat::FormulaSearchMatch&) {
  ++*static_cast<int*>(ctx);
  return 0;
}

// The selection alone.
void BM_ViewSelectionIsResponseDoc(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const plat::DBHANDLE db = Database(count);
  Compiled selection(kSelection);
  if (db == 0 || selection.handle == 0) {
    state.SkipWithError("setup failed");
    return;
  }
  int matches = 0;
  for (auto _ : state) {
    // Starts again in each round, so the counter shows the matches of one search.
    matches = 0;
    bench::Require(plat::FormulaSearch(db, selection.bytes(), selection.length, plat::NOTE_CLASS_DOCUMENT, 0, Count, &matches));
  }
  state.counters["matches"] = matches;
  // Counts the documents searched, not the quarter of them that match.
  state.SetItemsProcessed(state.iterations() * count);
  state.SetLabel("reads the store");
}
BENCHMARK(BM_ViewSelectionIsResponseDoc)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What the callback carries from note to note: one started computation used again for each, and
// the running totals. The rows start again in each round, while bytes goes on growing over the
// rounds.
struct Column {
  plat::FORMULAHANDLE compute;
  int rows;
  size_t bytes;
};

[[nodiscard]] plat::STATUS EvaluateColumn(void* ctx, const plat::FormulaSearchMatch& m) {
  auto* c = static_cast<Column*>(ctx);
  plat::FormulaResult r{};
  if (plat::FormulaComputeEvaluate(c->compute, m.note, &r) == 0) {
    c->bytes += r.length;
    // Each evaluation returns its value in a handle of its own; without this, one pass would leave
    // up to 100,000 of them behind.
    plat::MemFree(r.value);
  }
  // Counts the note even when its evaluation gave an error, so rows is the number of notes
  // visited.
  ++c->rows;
  return 0;
}

// Every document (SELECT @All) with the column formula evaluated on each.
void BM_ViewColumnTextFormat(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const plat::DBHANDLE db = Database(count);
  // These locals are destroyed when the function returns, after FormulaComputeEnd, so the compiled
  // column outlives the computation started on it.
  Compiled all("SELECT @All"), column(kColumn);
  Column c{0, 0, 0};
  // The tests run from left to right, so the computation is started only with a database and two
  // compiled formulas at hand.
  if (db == 0 || all.handle == 0 || column.handle == 0 ||
      plat::FormulaComputeStart(column.bytes(), column.length, &c.compute) != 0) {
    state.SkipWithError("setup failed");
    return;
  }
  for (auto _ : state) {
    c.rows = 0;
    bench::Require(plat::FormulaSearch(db, all.bytes(), all.length, plat::NOTE_CLASS_DOCUMENT, 0, EvaluateColumn, &c));
  }
  plat::FormulaComputeEnd(c.compute);
  state.counters["rows"] = c.rows;
  state.SetItemsProcessed(state.iterations() * count);
  state.SetLabel("reads the store");
}
BENCHMARK(BM_ViewColumnTextFormat)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

struct Scan {
  plat::DBHANDLE db;
  int responses;
};

[[nodiscard]] plat::STATUS ReadRef(void* ctx, plat::NOTEID id, uint16_t) {
  auto* s = static_cast<Scan*>(ctx);
  plat::NOTEHANDLE n = 0;
  if (plat::NoteOpen(s->db, id, 0, &n) != 0) return 0;
  // Only responses were given a "$Ref", so this count should equal that of the selection formula.
  // The 4 is the length of the item name.
  if (plat::ItemIsPresent(n, "$Ref", 4)) ++s->responses;
  plat::NoteClose(n);
  return 0;
}

// Baseline: the same notes opened and their "$Ref" looked up without a formula.
void BM_ViewPlainScanBaseline(benchmark::State& state) {
  // The database is made or looked up before the loop, so building it is not timed.
  const int count = static_cast<int>(state.range(0));
  Scan s{Database(count), 0};
  if (s.db == 0) {
    state.SkipWithError("setup failed");
    return;
  }
  for (auto _ : state) {
    s.responses = 0;
    bench::Require(plat::DbScanNotes(s.db, plat::NOTE_CLASS_DOCUMENT, ReadRef, &s));
  }
  state.counters["matches"] = s.responses;
  state.SetItemsProcessed(state.iterations() * count);
  state.SetLabel("reads the store");
}
BENCHMARK(BM_ViewPlainScanBaseline)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
