// The layout region renderer, in memory: a region of 500 and 5,000 fields,
// each a field element with a paragraph reference and a short text, beside
// the same texts rendered as plain paragraphs by the record loop, in the
// same run (elements or paragraphs per second). The records are loaded from
// a stand-in database once, before timing.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/real_bodies.h"
#include "render/render_parts.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/render_harness.h"

namespace {

using testsupport::Bytes;
using testsupport::ByteWriter;
using testsupport::CdStream;

constexpr uint16_t kRegion = 183, kRegionEnd = 185, kField = 186;

Bytes RegionRecord() {
  ByteWriter w;
  w.U16(1440).U16(9000).U16(60000).U32(0).Zeros(16);
  return testsupport::Record(kRegion, w.Take());
}

Bytes FieldElement(int i) {
  ByteWriter w;
  w.U16(static_cast<uint16_t>(1440 + (i % 4) * 2000)).U16(static_cast<uint16_t>((i / 4) % 60000));
  w.U16(1800).U16(300).U8(1).U8(0).U8(0).U8(10).U16(0).U16(1).U8(255).U8(255).U8(255).U8(0).U32(0).Zeros(16);
  return testsupport::Record(kField, w.Take());
}

CdStream RegionBody(int fields) {
  CdStream s = CdStream::TextParagraphs({"before"});
  s.Add(testsupport::ParagraphRecord()).Add(RegionRecord());
  for (int i = 0; i < fields; ++i)
    s.Add(FieldElement(i)).Add(testsupport::PabReferenceRecord(1)).Add(testsupport::TextRecord("field " + std::to_string(i)));
  s.Add(testsupport::PlainRecord(kRegionEnd, 16));
  return s;
}

CdStream ParagraphBody(int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) texts.push_back("field " + std::to_string(i));
  return CdStream::TextParagraphs(texts);
}

void Run(benchmark::State& state, const CdStream& body, const char* detail) {
  testsupport::RenderHarness harness;
  harness.SetRecords(body);
  for (auto _ : state) {
    harness.Prepare({"HTML", "", false, false, "", 1u << 24});
    benchmark::DoNotOptimize(harness.Run().output.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  bench::Label(state, bench::kInMemory, detail);
}

void BM_LayoutRegionFields(benchmark::State& state) {
  Run(state, RegionBody(int(state.range(0))), "fields of one layout region");
}
BENCHMARK(BM_LayoutRegionFields)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_SameTextsAsParagraphsBesideRegion(benchmark::State& state) {
  Run(state, ParagraphBody(int(state.range(0))), "paragraphs, baseline");
}
BENCHMARK(BM_SameTextsAsParagraphsBesideRegion)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
