// Parsing colour, font and paragraph specifications, against measuring and
// copying the same texts (the least any parser must do) as the baseline.
#include <benchmark/benchmark.h>

#include <cstring>
#include <iterator>
#include <memory>

#include "richtext/construct/colour_spec.h"
#include "richtext/construct/font_spec.h"
#include "richtext/model/paragraph_string.h"
#include "tests/support/font_faces.h"
#include "bench/real_bodies.h"
#include "session/client_preference.h"

namespace {

// CopyTexts copies every entry into a 256-byte buffer, so a text added here may hold at most 255
// characters and its terminator. The rates follow the array's size by themselves.
const char* const kColors[] = {
    "Red",          "#ff0000",          "#f00",        "RGB(12, 34, 56)", "RGBA(255,0,0,50%)",
    "DarkGreen",    "Coral",            "LightGoldenRodYellow", "ff8800", "Bold COLOR17",
    "transparent",  "WINDOWTEXT",       "nonsense",    "Bold Red 12pt",
};

const char* const kFonts[] = {
    "Bold 12pt Arial Red",    "+Italic -Underline",    "Plain 10pt Default Sans Serif",
    "14pt #ff0000",           "HighlightYellow Bold",  "Strikethrough Shadowed 9pt",
    "COLOR5 +SUPERSCRIPT",    "12pt RGB255,0,0 Times New Roman", "sans-serif 11pt Blue",
    "Embossed Extruded 36pt",
};

const char* const kParagraphs[] = {
    "LEFTMARGIN=1.5 RIGHTMARGIN=0.5 Justify=CENTER",
    "Tabs='L1in, R3.5in, D5in' InterLine=1.5 Above=Single",
    "HIDE_READ +HIDE_WEB -KEEP_TOGETHER BULLET",
    "LEFTMARGINOFFSET=0.5 RightMarginPercent=80 LM_OFFSET",
    "+NUMBERED_LIST ShiftLeftOffset='-0.25in' NO_FLAGS",
    "Justify=right PAGINATE_BEFORE KEEP_WITH_NEXT HIDE_PRINT",
};

// Taking the array by reference lets the compiler deduce N, so the baseline runs over the same
// list as its parser and counts the same items: 14 colours, 10 fonts or 6 paragraphs a pass.
template <size_t N>
void CopyTexts(benchmark::State& state, const char* const (&texts)[N]) {
  char scratch[256];
  for (auto _ : state) {
    for (const char* text : texts) {
      // Hides the pointer's origin from the optimiser, which could otherwise work out the length
      // of a literal at compile time and leave nothing to measure.
      benchmark::DoNotOptimize(text);
      const size_t length = std::strlen(text);
      // The extra byte carries the terminator: "Red" copies four bytes.
      std::memcpy(scratch, text, length + 1);
      benchmark::DoNotOptimize(scratch);
      // Forces the copied bytes to count as observed; without it the next copy could make this one
      // a dead store.
      benchmark::ClobberMemory();
    }
  }
  state.SetItemsProcessed(state.iterations() * N);
  bench::Label(state, bench::kInMemory);
}

void BM_ParseColor(benchmark::State& state) {
  for (auto _ : state) {
    for (const char* text : kColors) {
      // Fresh outputs for each text keep one colour's result from showing up in the next.
      uint16_t index = 0;
      uint32_t rgb = 0;
      uint16_t flags = 0;
      // The result is consumed but not checked, so a text the parser turns down is timed like the
      // others.
      benchmark::DoNotOptimize(ParseColor(text, kClientPreferenceNotes, &index, &rgb, &flags));
      benchmark::DoNotOptimize(rgb);
    }
  }
  state.SetItemsProcessed(state.iterations() * std::size(kColors));
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_ParseColor);

void BM_CopyColorTexts(benchmark::State& state) { CopyTexts(state, kColors); }
BENCHMARK(BM_CopyColorTexts);

void BM_ParseFontSpec(benchmark::State& state) {
  // The face table is built ahead of the loop, which leaves only the parsing in the time.
  const testsupport::FontFaceTable table = testsupport::FontFaceTable::Sample();
  const FontFaceList faces = table.List();
  FontSpec specs[2];
  FontSpecGiven given[2];
  for (auto _ : state) {
    for (const char* text : kFonts) {
      benchmark::DoNotOptimize(ParseFontSpec(text, nullptr, &faces, specs, given));
      benchmark::DoNotOptimize(specs);
    }
  }
  state.SetItemsProcessed(state.iterations() * std::size(kFonts));
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_ParseFontSpec);

void BM_CopyFontTexts(benchmark::State& state) { CopyTexts(state, kFonts); }
BENCHMARK(BM_CopyFontTexts);

void BM_ParseParagraphString(benchmark::State& state) {
  // One heap object serves every parse, so its allocation stays out of the timing.
  auto out = std::make_unique<pabstring_info>();
  for (auto _ : state) {
    for (const char* text : kParagraphs) {
      benchmark::DoNotOptimize(ParseParagraphStrings(text, nullptr, out.get()));
      benchmark::DoNotOptimize(out.get());
    }
  }
  state.SetItemsProcessed(state.iterations() * std::size(kParagraphs));
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_ParseParagraphString);

void BM_CopyParagraphTexts(benchmark::State& state) { CopyTexts(state, kParagraphs); }
BENCHMARK(BM_CopyParagraphTexts);

}  // namespace
