// The renderer's output encoders and line wrapper, in memory: each over the
// same text (the text records of the real notes, repeated to 1 MB and 10 MB;
// made-up text when there are none) in blocks of 8 KB as the flush hands
// them over, beside copying the same blocks (memcpy); and the translation
// of the blocks to UTF-8 beside the platform's translation alone.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/require.h"
#include "KavelCollection.h"
#include "RAZAviZiredod.h"
#include "platform/charset.h"
#include "render/line_wrapper.h"
#include "render/render_parts.h"
#include "tests/support/fixtures.h"
#include "tests/support/render_harness.h"

namespace {

// Measures the speed of the renderer's output encoders, line wrapper and charset translation.
// RealText gathers one sample text, TextOf brings it to the wanted size, and OverBlocks feeds it
// block by block through the main buffer of a prepared render context to the step under test. The
// copy into that buffer is part of the timed loop, so BM_CopyBlocks, whose step is empty, gives
// the share to subtract from the other results.
constexpr size_t kBlock = 8192;

// Built on the first call and kept, so the benchmarks here share one text and the fixture notes
// are read once.
const std::string& RealText() {
  static const std::string text = [] {
    std::string all;
    for (const testsupport::FixtureComposite& value :
         testsupport::FixtureComposites(testsupport::FixtureNotes())) {
      for (const auto& [offset, length] : testsupport::RecordSpans(value.records)) {
        const uint8_t* record = value.records.data() + offset;
        // Takes only records that start with these two bytes and are longer than 8 bytes; the
        // first 8 are skipped as the record's head, and a line break is put after each text.
        if (record[0] == 0x85 && record[1] == 0xFF && length > 8)
          all.append(reinterpret_cast<const char*>(record) + 8, length - 8), all += "\r\n";
      }
    }
    // The fallback keeps the text from being empty, which TextOf relies on: its loop would not end
    // if it added nothing.
    if (all.empty()) all = "Made-up text <b>with</b> markup, \"quotes\", a=b; and: colons.\r\n";
    for (char& ch : all)
      if (ch == '\0') ch = '\n';
    return all;
  }();
  return text;
}

// Repeats the text past the wanted size and then cuts it to exactly that size, so the last repeat
// may stop in the middle of a line.
std::string TextOf(size_t size) {
  std::string text;
  while (text.size() < size) text += RealText();
  text.resize(size);
  return text;
}

struct encoding_case {
  const char* options;
  const char* flavour;
  bool collection = false;  // CSV fields are encoded only in a collection export
};

// Runs each block of the text through `step` on a prepared context.
template <typename Step>
void OverBlocks(benchmark::State& state, const encoding_case& setup, Step step) {
  const std::string text = TextOf(size_t(state.range(0)));
  testsupport::RenderHarness h;
  render_info* c = h.Prepare({setup.flavour, setup.options});
  // Both charsets are loaded once, before the timed loop; the platform translation step reads
  // OutputCharset from here.
  bench::Require(plat::NlsLoad(c->CharsetNum, &c->OutputCharset));
  bench::Require(plat::NlsLoad(plat::CS_UTF8, &c->OutputCharsetInfo));
  KavelCollection collection(&h.session());
  if (setup.collection) c->CollectionBeingExported = &collection;
  for (auto _ : state) {
    for (size_t at = 0; at < text.size(); at += kBlock) {
      // The last block may be shorter, but the sizes used here divide evenly: 1 MB makes 128
      // blocks of 8192 bytes.
      const size_t n = std::min(kBlock, text.size() - at);
      std::memcpy(c->MainBuffer, text.data() + at, n);
      c->MainBuffer[n] = '\0';
      c->MainCursor = c->MainBuffer + n;
      // Each block starts with nothing carried over from the one before, as the buffer is refilled
      // from its start.
      c->KeptLength = 0;
      c->BufferLength = 0;
      step(c);
      benchmark::DoNotOptimize(c->MainBuffer[0]);
    }
  }
  // Counts input bytes, so the rates stay comparable although the encoders produce output of
  // different lengths.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.SetLabel("in memory");
}

void BM_CopyBlocks(benchmark::State& state) {
  OverBlocks(state, {"", "HTML"}, [](render_info*) {});
}

void Encode(benchmark::State& state, const encoding_case& setup) {
  OverBlocks(state, setup, [](render_info* c) {
    // Set again before each call, so that a value left by the previous block does not change how
    // this one is encoded.
    c->DataOutput = 0;
    c->EncodedBlocks = 1;
    EncodeOutputBuffer(c, 0);
  });
}

void BM_EncodeQuotedPrintable(benchmark::State& s) {
  Encode(s, {"ContentTransferEncoding=quoted-printable", "HTML"});
}
void BM_EncodeBase64(benchmark::State& s) { Encode(s, {"ContentTransferEncoding=base64", "HTML"}); }
void BM_EncodeJSON(benchmark::State& s) { Encode(s, {"JSON=Yes", "HTML"}); }
void BM_EncodeCSV(benchmark::State& s) { Encode(s, {"CSV=Yes CSVFieldSizeLimit=No", "HTML", true}); }
void BM_EncodeFormula(benchmark::State& s) { Encode(s, {"FormulaLanguage=Yes", "HTML"}); }
void BM_EncodeICS(benchmark::State& s) { Encode(s, {"ICS=Yes", "Plain Text"}); }

void BM_WrapLines(benchmark::State& state) {
  OverBlocks(state, {"MaxLineLength=76", "HTML"}, [](render_info* c) {
    static char area[kMainBufferSize];
    // The callback drops the wrapped lines and reports success, so only the wrapping is timed and
    // no output is stored.
    bench::Require(WrapLines(WrapSettingsOf(c), c->MainBuffer, uint32_t(c->MainCursor - c->MainBuffer), area,
              sizeof area, [](void*, const char*, uint32_t) -> uint16_t { return 0; }, nullptr));
  });
}

void BM_TranslateOutputBufferToUTF8(benchmark::State& state) {
  OverBlocks(state, {"CharsetNum=171 Translation=Yes", "HTML"},
             [](render_info* c) { TranslateOutputBuffer(c, 0); });
}

void BM_PlatformTranslationAlone(benchmark::State& state) {
  OverBlocks(state, {"CharsetNum=171", "HTML"}, [](render_info* c) {
    static char out[kMainBufferSize];
    // Set anew for each block, because the call takes the length by address and may change it.
    uint32_t length = sizeof out;
    bench::Require(plat::NlsTranslate(c->MainBuffer, uint32_t(c->MainCursor - c->MainBuffer), out, &length,
                       plat::XLATE_SOURCE_IS_LMBCS, c->OutputCharset));
  });
}

#define SIZES ->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_CopyBlocks) SIZES;
BENCHMARK(BM_EncodeQuotedPrintable) SIZES;
BENCHMARK(BM_EncodeBase64) SIZES;
BENCHMARK(BM_EncodeJSON) SIZES;
BENCHMARK(BM_EncodeCSV) SIZES;
BENCHMARK(BM_EncodeFormula) SIZES;
BENCHMARK(BM_EncodeICS) SIZES;
BENCHMARK(BM_WrapLines) SIZES;
BENCHMARK(BM_TranslateOutputBufferToUTF8) SIZES;
BENCHMARK(BM_PlatformTranslationAlone) SIZES;

}  // namespace
