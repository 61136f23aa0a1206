// Paragraphs and lists, in memory: bodies of 1,000 and 10,000 paragraphs over
// 500 paragraph definitions, numbered and bulleted lists nested three deep
// between plain paragraphs, rendered as HTML (head, classes, blocks and
// lists) beside their plain-text rendering in the same run. The ratio of the
// two at both sizes shows whether the backward searches for a paragraph's
// definition and a list's parent grow faster than the body.
#include <benchmark/benchmark.h>

#include <string>

#include "render/render_parts.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_records_paragraphs.h"
#include "tests/support/render_harness.h"

namespace {

constexpr uint16_t kDefinitions = 500;

testsupport::CdStream ListBody(int paragraphs) {
  testsupport::CdStream body;
  for (uint16_t id = 1; id <= kDefinitions; ++id) {
    // Groups of five: a plain paragraph, then lists three levels deep.
    const int kind = id % 5;
    const uint16_t flags = kind == 0 ? 0 : kind % 2 ? 0x1000 : 0x0400;
    const uint16_t left = static_cast<uint16_t>(1440 + 360 * (kind == 0 ? 0 : (kind - 1) % 3));
    body.Add(testsupport::PabDefinitionRecord(testsupport::PlainDefinition(id, left, flags)));
  }
  for (int i = 0; i < paragraphs; ++i) {
    body.Add(testsupport::PabReferenceRecord(static_cast<uint16_t>(1 + i % kDefinitions)));
    body.Add(testsupport::TextRecord("Paragraph " + std::to_string(i) + " of a list or of the text."));
    body.Add(testsupport::ParagraphRecord());
  }
  return body;
}

void Render(benchmark::State& state, const char* flavour) {
  // The harness lives for the benchmark only: it closes its notes before the
  // process ends.
  testsupport::RenderHarness harness;
  harness.SetRecords(ListBody(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    state.PauseTiming();
    harness.Prepare({flavour, "", false, false, "", 8u << 20});
    state.ResumeTiming();
    benchmark::DoNotOptimize(harness.Run().status);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ParagraphsAsHTML(benchmark::State& state) {
  Render(state, "HTML");
  state.SetLabel("in memory, paragraphs/s");
}
BENCHMARK(BM_ParagraphsAsHTML)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ParagraphsAsPlainText(benchmark::State& state) {
  Render(state, "Plain Text");
  state.SetLabel("in memory, baseline, paragraphs/s");
}
BENCHMARK(BM_ParagraphsAsPlainText)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
