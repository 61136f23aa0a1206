// Cell background pictures, in memory: tables of 150 x 20 and 300 x 20 cells
// whose cells each name an image resource (with its repeat options) beside
// the same tables without, in the same run, in the CSS-border mode that
// writes the pictures in the cells' style. The resources are referred to,
// not saved. The records are loaded from a stand-in database once, before
// timing.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/real_bodies.h"
#include "tests/render/elements/table_driver.h"

namespace {

using namespace tabletest;
using testsupport::ByteWriter;

constexpr int kColumns = 20;

Bytes ResourceRecord(const std::string& name) {
  ByteWriter w;
  w.U32(0).U16(3).U16(19).U16(uint16_t(name.size())).U16(0).U16(0).Zeros(16).Text(name);
  return testsupport::Record(kSigResourceFF78, w.Take());
}

Bytes RepeatRecord(uint8_t code) {
  ByteWriter w;
  w.U8(code).Zeros(5);
  return testsupport::Record(kSigCellBackground, w.Take());
}

CdStream TableBody(int rows, bool backgrounds) {
  Table t = Grid(rows, kColumns, 700);
  t.pre.border_colour_flags = 1;
  int i = 0;
  for (Cell& cell : t.cells) {
    cell.content = {testsupport::TextRecord("cell")};
    if (backgrounds)
      cell.content.insert(cell.content.begin(),
                          {ResourceRecord("pictures/cell" + std::to_string(i++ % 50) + ".png"), RepeatRecord(5)});
  }
  return Stream(t);
}

void RunTable(benchmark::State& state, bool backgrounds) {
  const int rows = int(state.range(0));
  testsupport::RenderHarness harness;
  harness.SetRecords(TableBody(rows, backgrounds));
  for (auto _ : state) {
    render_info* c = harness.Prepare({"HTML", "CSSBorders=Yes", false, false, "", 1u << 24});
    const TableRun run = RunTables(c);
    benchmark::DoNotOptimize(run.output.size());
  }
  state.SetItemsProcessed(state.iterations() * rows * kColumns);
  bench::Label(state, bench::kInMemory, std::to_string(rows) + " x 20 cells" + (backgrounds ? ", backgrounds" : ""));
}

void BM_TableWithCellBackgrounds(benchmark::State& state) { RunTable(state, true); }
BENCHMARK(BM_TableWithCellBackgrounds)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_SameTableWithoutBackgrounds(benchmark::State& state) { RunTable(state, false); }
BENCHMARK(BM_SameTableWithoutBackgrounds)->Arg(150)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
