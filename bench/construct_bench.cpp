// Rich text construction in memory: tables of 16 × 8, 64 × 32 and 255 × 64
// cells built by the table builder, beside re-emitting the same records
// through the record writer; and the property readers (table properties,
// borders, CSS lengths) beside the option reader on the same strings.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/require.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

// Width given to each column before the total is capped: 8 columns make 11,520.
constexpr uint16_t kColumnWidth = 1440;

// One table build: a session, an item in memory, a chunk and an action
// context whose writer collects the records.
struct Builder {
  // Declared first and so destroyed last, because the item, the chunk and the context all hold its
  // address.
  RAZAviZiredod session;
  KavelRTItem item{&session};
  std::unique_ptr<KavelRTChunk> chunk;
  std::unique_ptr<rtaction_info> context;

  Builder(uint16_t columns) {
    // Reset and the destructor reach the output list through the backend, so one must exist from
    // here on.
    if (!item.Backend) CreateItemBackend(&item);
    chunk = std::make_unique<KavelRTChunk>(&session, &item);
    SessionGlobals* g = session.Globals;
    // The product is computed as an int and capped before it is narrowed to 16 bits: 16 columns
    // give 23,040, while 64 give 92,160 and are held at 65,535. A plain cast would wrap to 26,624.
    g->table_width = uint16_t(columns * kColumnWidth > 0xFFFF ? 0xFFFF : columns * kColumnWidth);
    // Whole-number shares of the table width: 1,440 each for 16 columns, but 65,535 / 64 = 1,023
    // each for 64, with 63 units left over.
    for (int i = 0; i < columns; ++i) SetTableColumn(g, i, uint16_t(g->table_width / columns), 0);
  }
  // A fresh context and output list.
  void Reset() {
    // Drops the records of the previous build, so the list does not grow from pass to pass. Reset
    // must run before each CreateTable; until its first call there is no context at all.
    ReleaseRecordList(&session, item.Backend->OutputRecords);
    context = std::make_unique<rtaction_info>();
    context->session = &session;
    context->chunk = chunk.get();
    context->paragraph_record[0] = 129;
    context->paragraph_record[1] = 2;
    // The writer is set up before the next line fills in its current paragraph definition.
    bench::Require(InitRecordWriter(&context->writer, &session, &item));
    DefaultParagraphDefinition(context->writer.current_pab);
  }
  ~Builder() {
    // The list is released in the destructor's body, while the session and the item's backend
    // still exist; the members go afterwards.
    ReleaseRecordList(&session, item.Backend->OutputRecords);
    chunk.reset();
  }
};

// What the builder writes for a table of that size, as separate records.
std::vector<std::vector<uint8_t>> TableRecords(uint16_t columns, uint16_t rows) {
  Builder b(columns);
  b.Reset();
  bench::Require(CreateTable(columns, rows, b.context.get(), {}));
  std::vector<std::vector<uint8_t>> records;
  // Copies each record's bytes out of the linked list, because the builder is local and its
  // destructor releases the list on return.
  for (const cdrecord_info* n = b.item.Backend->OutputRecords->first_record; n; n = n->next)
    records.emplace_back(n->data, n->data + n->record_length);
  return records;
}

void BM_CreateTableInMemory(benchmark::State& state) {
  const uint16_t columns = uint16_t(state.range(0)), rows = uint16_t(state.range(1));
  Builder b(columns);
  for (auto _ : state) {
    state.PauseTiming();
    // Untimed, so the measurement covers the table build and not the freeing of the previous one.
    b.Reset();
    state.ResumeTiming();
    if (CreateTable(columns, rows, b.context.get(), {})) state.SkipWithError("table failed");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * columns * rows);
  state.SetLabel("in memory; items are cells");
}
// The arguments are columns, then rows: the last pair is 64 columns by 255 rows, or 16,320 items a
// pass.
BENCHMARK(BM_CreateTableInMemory)->Args({16, 8})->Args({64, 32})->Args({64, 255})->Unit(benchmark::kMillisecond);

// Baseline: the same records appended through the record writer.
void BM_ReemitTableRecordsInMemory(benchmark::State& state) {
  const uint16_t columns = uint16_t(state.range(0)), rows = uint16_t(state.range(1));
  // Made once by a builder of its own, before the timing. The loop then measures the writer alone,
  // without the work of deciding what to write.
  const auto records = TableRecords(columns, rows);
  Builder b(columns);
  for (auto _ : state) {
    state.PauseTiming();
    b.Reset();
    state.ResumeTiming();
    for (const auto& r : records) {
      // A second byte of 0xFF marks a two-byte signature, low byte first: FB FF gives 0xFFFB. With
      // any other second byte the signature is the first byte alone: 81 02 gives 129.
      const uint16_t signature = r[1] == 0xFF ? uint16_t(r[0] | r[1] << 8) : r[0];
      bench::Require(AppendCDRecord(r.data(), signature, uint32_t(r.size()), &b.context->writer));
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * columns * rows);
  state.SetLabel("in memory; items are cells");
}
BENCHMARK(BM_ReemitTableRecordsInMemory)->Args({16, 8})->Args({64, 32})->Args({64, 255})->Unit(benchmark::kMillisecond);

const char* const kTableStrings[] = {
    "TableWidth=FIT_TO_WINDOW RowDisplay=TABBED TabSide=Bottom TableColor=#ffffff",
    "RowDisplay=ANIMATED Transition=ONCE TableColorStyle=ALTERNATING_ROWS CellBorderColor=Red",
    "TableName=Quarterly BorderEffects=DROP_SHADOW MinRowHeight=0.25 TableBodyColor=rgb(1,2,3)",
};
const char* const kBorderStrings[] = {
    "BorderStyle=DOTTED BorderThickness=medium BorderThicknessTop=1in BorderColor=Red",
    "BorderEffects=DROP_SHADOW BorderShadow=5 PaddingLeft=3 OuterTop=2.54cm",
    "BorderStyle=NONE",
};
const char* const kLengths[] = {"2in", "50%", "auto", "12px", "1.5em", "inherit"};

void BM_ParseTablePropertiesInMemory(benchmark::State& state) {
  RAZAviZiredod session;
  uint8_t record[44 + 64];
  for (auto _ : state)
    for (const char* text : kTableStrings) {
      // Cleared for each string, so settings parsed from one do not remain in the record for the
      // next. The bytes set below are the signature 0xFFFB, low byte first, as passed to the
      // parser, and the low byte of the length 44; the buffer has 64 bytes beyond that.
      std::memset(record, 0, sizeof record);
      record[0] = 0xFB;
      record[1] = 0xFF;
      record[2] = 44;
      bench::Require(ParseTableProperties(&session, nullptr, 0xFFFB, record, sizeof record, text, 1));
      benchmark::DoNotOptimize(record);
    }
  // The number of strings in kTableStrings, written by hand; it has to change with the array, as
  // do the 3, 6 and 12 in the benchmarks below.
  state.SetItemsProcessed(int64_t(state.iterations()) * 3);
  state.SetLabel("in memory; items are property strings");
}
BENCHMARK(BM_ParseTablePropertiesInMemory);

void BM_ParseBorderPropertiesInMemory(benchmark::State& state) {
  RAZAviZiredod session;
  uint8_t record[58];
  for (auto _ : state)
    for (const char* text : kBorderStrings) {
      // Zeroed before each string for the same reason. No header is written here, as the signature
      // reaches the parser as an argument.
      std::memset(record, 0, sizeof record);
      bench::Require(ParseBorderProperties(&session, 0xFFFC, record, text, 1));
      benchmark::DoNotOptimize(record);
    }
  state.SetItemsProcessed(int64_t(state.iterations()) * 3);
  state.SetLabel("in memory; items are property strings");
}
BENCHMARK(BM_ParseBorderPropertiesInMemory);

void BM_ParseCSSLengthInMemory(benchmark::State& state) {
  for (auto _ : state)
    for (const char* text : kLengths) {
      // A zeroed value for each text, so no result carries over from the text before.
      CSSLength value{};
      benchmark::DoNotOptimize(ParseCSSLength(&value, text, 0));
      benchmark::DoNotOptimize(value);
    }
  state.SetItemsProcessed(int64_t(state.iterations()) * 6);
  state.SetLabel("in memory; items are length texts");
}
BENCHMARK(BM_ParseCSSLengthInMemory);

// Baseline: the option reader finding one key in each of the same strings.
void BM_GetOptionValueOnTheSameStringsInMemory(benchmark::State& state) {
  char value[4096];
  for (auto _ : state) {
    // Hits and misses are mixed: RowDisplay= is in the first two table strings and BorderStyle= in
    // the first and third border strings, while auto= is in none of the lengths, as the text
    // "auto" has no equals sign. A miss makes the reader go through the whole string.
    for (const char* text : kTableStrings) benchmark::DoNotOptimize(GetOptionValue(text, "RowDisplay=", value));
    for (const char* text : kBorderStrings) benchmark::DoNotOptimize(GetOptionValue(text, "BorderStyle=", value));
    for (const char* text : kLengths) benchmark::DoNotOptimize(GetOptionValue(text, "auto=", value));
  }
  // Three table strings, three border strings and six lengths, one lookup each.
  state.SetItemsProcessed(int64_t(state.iterations()) * 12);
  state.SetLabel("in memory; items are strings, one key each");
}
BENCHMARK(BM_GetOptionValueOnTheSameStringsInMemory);

}  // namespace
