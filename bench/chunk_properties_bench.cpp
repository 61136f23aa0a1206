// The chunk's property table and table appends on real rich text: reading
// all 98 properties of "Table 1" beside one locate walk of the same chunk,
// and AppendTable through the chunk beside the append-table action sent
// with the same layout, in the same run.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/require.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "richtext/engine/property_tables.h"
#include "session/session.h"

namespace {

std::string Megabytes(const benchmark::State& state) { return std::to_string(state.range(0)) + " MB"; }

// Every property of the table read as text, each time by the same chunk.
void BM_AllPropertiesOfTable1(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  bench::LoadedBody loaded(bench::StoredRealBody(size_t(state.range(0))));
  if (!loaded.ok()) return state.SkipWithError("the body did not load");
  KavelRTChunk* chunk = loaded.Chunk("Table 1");
  char buffer[4096];
  for (auto _ : state) {
    for (const property_info& row : ChunkPropertyTable()) {
      if (!row.name) break;
      benchmark::DoNotOptimize(chunk->GetPropertyText(row.name, buffer, sizeof buffer));
    }
  }
  bench::Label(state, bench::kInMemory, Megabytes(state) + ", 98 properties");
}
BENCHMARK(BM_AllPropertiesOfTable1)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// The baseline: one locate walk of "Table 1".
void BM_LocateTable1(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  bench::LoadedBody loaded(bench::StoredRealBody(size_t(state.range(0))));
  if (!loaded.ok()) return state.SkipWithError("the body did not load");
  KavelRTChunk* chunk = loaded.Chunk("Table 1");
  SessionGlobals* g = loaded.session()->Globals;
  for (auto _ : state) {
    g->TargetFirstRecord = g->TargetLastRecord = 0;
    chunk->AlterRichText(kActionLocate, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(g->TargetLastRecord);
  }
  bench::Label(state, bench::kInMemory, Megabytes(state) + ", one locate walk");
}
BENCHMARK(BM_LocateTable1)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// A table of rows x columns appended after "Text 1" of the 1 MB body, which
// is loaded afresh (untimed) before each append.
template <typename Append>
void AppendTables(benchmark::State& state, Append append) {
  if (!bench::HaveFixtures(state)) return;
  bench::LoadedBody loaded(bench::StoredRealBody(1));
  if (!loaded.ok()) return state.SkipWithError("the body did not load");
  loaded.item()->DefaultTableWidth = 9360;
  const uint16_t rows = uint16_t(state.range(0)), columns = uint16_t(state.range(1));
  for (auto _ : state) {
    state.PauseTiming();
    loaded.Reload();
    KavelRTChunk* chunk = loaded.Chunk("Text 1");
    state.ResumeTiming();
    append(loaded.session(), chunk, rows, columns);
    if (chunk->Status) state.SkipWithError("the table was not added");
    state.PauseTiming();
    delete chunk;
    state.ResumeTiming();
  }
  bench::Label(state, bench::kInMemory, std::to_string(rows) + " x " + std::to_string(columns));
}

void BM_AppendTableThroughChunk(benchmark::State& state) {
  AppendTables(state, [](RAZAviZiredod*, KavelRTChunk* chunk, uint16_t rows, uint16_t columns) {
    bench::Require(chunk->AppendTable(rows, columns, "TableWidth=Fixed"));
  });
}
BENCHMARK(BM_AppendTableThroughChunk)->Args({16, 8})->Args({255, 64})->Unit(benchmark::kMillisecond);

// The append-table action sent directly, the layout lent as the chunk lends it.
void BM_AppendTableAction(benchmark::State& state) {
  AppendTables(state, [](RAZAviZiredod* session, KavelRTChunk* chunk, uint16_t rows, uint16_t columns) {
    SessionGlobals* g = session->Globals;
    g->table_width = 9360;
    for (uint16_t i = 0; i < columns; ++i) SetTableColumn(g, i, uint16_t(9360 / columns), 0);
    SetTableViewSwitch(0);
    SetTableHideFormulaSwitch(0);
    chunk->Status = 0;
    chunk->AlterRichText(kActionAppendTable, columns, rows, 0, 0, const_cast<char*>("TableWidth=Fixed"), nullptr,
                         nullptr, nullptr);
  });
}
BENCHMARK(BM_AppendTableAction)->Args({16, 8})->Args({255, 64})->Unit(benchmark::kMillisecond);

}  // namespace
