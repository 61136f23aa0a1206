// Text records through the record loop as HTML (font markup, entities,
// characters in UTF-8) beside the plain-text loop over the same records,
// in memory: bodies of 10 KB and 40 KB of paragraphs in ASCII, accented
// Latin and CJK text, loaded from a stand-in database once, before timing.
// Throughput is in bytes of stored text per second.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/charset.h"
#include "render/render_parts.h"
#include "tests/support/render_harness.h"

namespace {

const char* const kSamples[] = {
    "The quick brown fox jumps over the lazy dog & writes <notes> \"quoted\". ",
    "Gr\xC3\xB6\xC3\x9F" "e caf\xC3\xA9 na\xC3\xAFve d\xC3\xA9j\xC3\xA0 vu se\xC3\xB1or \xC3\xA5ngstr\xC3\xB6m ",
    "\xE4\xB8\xAD\xE6\x96\x87\xE6\x96\x87\xE6\x9C\xAC\xE7\x9A\x84\xE6\xAE\xB5\xE8\x90\xBD\xE5\x92\x8C"
    "\xE6\xB1\x89\xE5\xAD\x97\xE3\x80\x82",
};
const char* const kAlphabetNames[] = {"ASCII", "accented Latin", "CJK"};

struct TextBody {
  TextBody(int alphabet, size_t bytes, const char* flavour) {
    const std::string sample = plat::Utf8ToLmbcs(kSamples[alphabet]);
    std::vector<std::string> paragraphs;
    for (size_t size = 0; size < bytes;) {
      std::string paragraph;
      while (paragraph.size() < 80) paragraph += sample;
      text_bytes += paragraph.size();
      size += paragraph.size() + 8 + 4 + 2;
      paragraphs.push_back(paragraph);
    }
    harness.SetRecords(testsupport::CdStream::TextParagraphs(paragraphs));
    harness.Prepare({flavour, "CharsetNum=171", false, false, "", 1u << 22});
    records = harness.Records();
  }
  testsupport::RenderHarness harness;
  std::vector<cdrecord_info*> records;
  size_t text_bytes = 0;
};

TextBody& BodyOf(int alphabet, size_t kilobytes, bool html) {
  // Kept to the end of the process: the harnesses outlive the timing.
  static auto* bodies = new std::map<std::tuple<int, size_t, bool>, std::unique_ptr<TextBody>>();
  auto& body = (*bodies)[{alphabet, kilobytes, html}];
  if (!body) body = std::make_unique<TextBody>(alphabet, kilobytes * 1024, html ? "HTML" : "Plain Text");
  return *body;
}

void RunBody(benchmark::State& state, bool html, const char* label) {
  const int alphabet = static_cast<int>(state.range(0));
  TextBody& body = BodyOf(alphabet, static_cast<size_t>(state.range(1)), html);
  render_info* c = body.harness.context();
  for (auto _ : state) {
    c->MainBuffer[0] = '\0';
    c->MainCursor = c->MainBuffer;
    c->CurrentRecord = body.records.front();
    c->LastRecord = body.records.back();
    benchmark::DoNotOptimize(ProcessXMLStream(c, 0, 0, 0));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.text_bytes));
  state.SetLabel(std::string("in memory, ") + kAlphabetNames[alphabet] + label);
}

void BM_TextRecordsHTML(benchmark::State& state) { RunBody(state, true, ""); }
void BM_TextRecordsPlainTextLoop(benchmark::State& state) {
  RunBody(state, false, ", baseline");
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int alphabet = 0; alphabet < 3; ++alphabet)
    for (int kilobytes : {10, 40}) b->Args({alphabet, kilobytes});
}
BENCHMARK(BM_TextRecordsHTML)->Apply(Sizes);
BENCHMARK(BM_TextRecordsPlainTextLoop)->Apply(Sizes);

}  // namespace
