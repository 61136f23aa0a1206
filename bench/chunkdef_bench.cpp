// Parsing chunk definitions, against copying the same texts (the least any
// parser must do) as the baseline.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iterator>

#include "bench/require.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/engine/chunkdef.h"
#include "bench/real_bodies.h"

namespace {

// One list for the three benchmarks below, so their items per second compare text for text. It
// mixes single names, nested levels split by semicolons, number lists and ranges, quoted texts and
// position words, and std::size keeps the item count right when a line is added.
const char* const kDefinitions[] = {
    "Everything",
    "Table 2",
    "Table 2; Row 1-3,5; Column 2",
    "After Section 2",
    "Inside Section 1; Text 'a b' 2",
    "Text starts 'abc' 1",
    "Field Name 'Subject' 1",
    "Starts With Table 1",
    "Ends With Graphic *",
    "PreRTFieldParagraph 3",
    "TextParagraph 1,4,9-12",
    "Before Paragraph 12",
};

void BM_ParseChunkDefinition(benchmark::State& state) {
  for (auto _ : state) {
    for (const char* text : kDefinitions) {
      // The caller owns the returned levels and frees them in the same pass, so the time covers
      // the freeing as well as the parse.
      chunkdef_info* levels = ParseChunkDefinition(nullptr, nullptr, text, nullptr);
      benchmark::DoNotOptimize(levels);
      FreeChunkDefinitions(levels);
    }
  }
  state.SetItemsProcessed(state.iterations() * std::size(kDefinitions));
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_ParseChunkDefinition);

void BM_ParseAndPrintChunkDefinition(benchmark::State& state) {
  char text[4096];
  for (auto _ : state) {
    for (const char* definition : kDefinitions) {
      chunkdef_info* levels = ParseChunkDefinition(nullptr, nullptr, definition, nullptr);
      // Prints the parsed levels back to text, which needs them still allocated; hence the free
      // comes last.
      bench::Require(CalculateDefinitionText(levels, text, sizeof text, nullptr));
      benchmark::DoNotOptimize(text);
      FreeChunkDefinitions(levels);
    }
  }
  state.SetItemsProcessed(state.iterations() * std::size(kDefinitions));
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_ParseAndPrintChunkDefinition);

// Baseline: measuring and copying each text into a scratch buffer.
void BM_CopyDefinitionTexts(benchmark::State& state) {
  char scratch[4096];
  for (auto _ : state) {
    for (const char* text : kDefinitions) {
      // Hides the pointer's origin from the optimiser, which could otherwise work out the length
      // of a constant string at compile time.
      benchmark::DoNotOptimize(text);
      const size_t length = std::strlen(text);
      // One byte more than the length, to take the terminator along.
      std::memcpy(scratch, text, length + 1);
      benchmark::DoNotOptimize(scratch);
      // Makes the compiler treat the scratch bytes as read, so the copy is not dropped as a dead
      // store.
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * std::size(kDefinitions));
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_CopyDefinitionTexts);

}  // namespace
