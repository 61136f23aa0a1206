// The table renderer, in memory: tables of 100 x 20 and 1,000 x 20 cells
// (cells per second) beside the same number of short texts rendered as plain
// paragraphs by the record loop, in the same run. Each cell holds one
// HTML-attributes record, so the time is the table markup: the per-cell walks
// of IsFirstVisibleCellInRow (back to the row's start) and
// CompareNeighbourCellBorder (back to the left and on to the next row's
// neighbour) over the flat record list. The records are loaded from a
// stand-in database once, before timing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tests/render/elements/table_driver.h"

namespace {

using namespace tabletest;

constexpr int kColumns = 20;

CdStream TableBody(int rows) {
  Table t = Grid(rows, kColumns, 700);
  for (Cell& cell : t.cells)
    cell.content = {testsupport::CellHtmlAttributesRecord({"", "", "", "", "title=cell", ""})};
  return Stream(t);
}

CdStream ParagraphBody(int rows) {
  std::vector<std::string> texts;
  for (int i = 0; i < rows * kColumns; ++i) texts.push_back("cell " + std::to_string(i));
  return CdStream::TextParagraphs(texts);
}

void RunTable(benchmark::State& state, const char* options) {
  const int rows = int(state.range(0));
  testsupport::RenderHarness harness;
  harness.SetRecords(TableBody(rows));
  for (auto _ : state) {
    render_info* c = harness.Prepare({"HTML", options, false, false, "", 1u << 24});
    const TableRun run = RunTables(c);
    benchmark::DoNotOptimize(run.output.size());
  }
  state.SetItemsProcessed(state.iterations() * rows * kColumns);
  state.SetLabel("in memory, cells");
}

void BM_TableCells(benchmark::State& state) { RunTable(state, ""); }
BENCHMARK(BM_TableCells)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_TableCellsCSSBorders(benchmark::State& state) { RunTable(state, "CSSBorders=Yes"); }
BENCHMARK(BM_TableCellsCSSBorders)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SameTextsAsParagraphs(benchmark::State& state) {
  const int rows = int(state.range(0));
  testsupport::RenderHarness harness;
  harness.SetRecords(ParagraphBody(rows));
  for (auto _ : state) {
    harness.Prepare({"HTML", "", false, false, "", 1u << 24});
    benchmark::DoNotOptimize(harness.Run().output.size());
  }
  state.SetItemsProcessed(state.iterations() * rows * kColumns);
  state.SetLabel("in memory, paragraphs, baseline");
}
BENCHMARK(BM_SameTextsAsParagraphs)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
