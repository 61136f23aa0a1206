// Value actions and the wildcard text search. FindTextPattern over 1 and
// 10 MB of multibyte text, plain and with a '*', beside memmem over the same
// bytes (in memory); all the text (code 9 with the all-text flag) and the
// text digest (code 80) of items of 1,000 and 10,000 text runs beside the
// no-op walk (locate) of the same item (in memory: records loaded once,
// nothing read from or written to the store).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "platform/charset.h"
#include "session/text_pattern.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_values.h"
#include "richtext/records/recordlist.h"
#include "richtext/model/rtbackend.h"
#include "session/globals.h"
#include "session/pool.h"
#include "tests/support/cd_records.h"

namespace {

using testsupport::Bytes;

// Multibyte text of about `megabytes` MB: Latin words, accented letters and
// Japanese characters, without the searched words.
const std::string& Text(int megabytes) {
  static std::string texts[11];
  std::string& text = texts[megabytes];
  if (text.empty()) {
    const std::string line = plat::Utf8ToLmbcs("Le café de la gare, 日本語のテキスト, and some plain words. ");
    while (text.size() < size_t(megabytes) * 1024 * 1024) text += line;
  }
  return text;
}

void Search(benchmark::State& state, const char* pattern, int wildcards) {
  const std::string& text = Text(int(state.range(0)));
  for (auto _ : state) {
    uint32_t length = 0;
    const int32_t found = FindTextPattern(text.data(), uint32_t(text.size()), pattern, uint32_t(std::strlen(pattern)),
                                          wildcards, 0, 0, 0, 0, &length, nullptr);
    if (found >= 0) state.SkipWithError("unexpected match");
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  bench::Label(state, bench::kInMemory, std::to_string(state.range(0)) + " MB");
}

void BM_FindTextPatternPlainInMemory(benchmark::State& state) { Search(state, "zebra", 0); }
BENCHMARK(BM_FindTextPatternPlainInMemory)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_FindTextPatternStarInMemory(benchmark::State& state) { Search(state, "ze*bra", 1); }
BENCHMARK(BM_FindTextPatternStarInMemory)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Baseline: memmem over the same bytes.
void BM_MemmemInMemory(benchmark::State& state) {
  const std::string& text = Text(int(state.range(0)));
  for (auto _ : state) {
    const void* found = memmem(text.data(), text.size(), "zebra", 5);
    if (found) state.SkipWithError("unexpected match");
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  bench::Label(state, bench::kInMemory, std::to_string(state.range(0)) + " MB");
}
BENCHMARK(BM_MemmemInMemory)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

uint16_t SignatureOf(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | (r[1] << 8)) : r[0]; }

// An item of `runs` text runs, each behind a paragraph and its reference,
// its records loaded in memory.
struct RunsItem {
  RAZAviZiredod session;
  std::unique_ptr<KavelRTItem> item;
  KavelRTChunk* chunk = nullptr;

  explicit RunsItem(int runs) : item(std::make_unique<KavelRTItem>(&session)) {
    item->IsConnected = 1;
    item->CacheRecords = 1;
    std::vector<Bytes> records{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1)};
    for (int i = 0; i < runs; ++i) {
      records.push_back(testsupport::ParagraphRecord());
      records.push_back(testsupport::PabReferenceRecord(1));
      records.push_back(testsupport::TextRecord("a run of text " + std::to_string(i)));
    }
    auto* list = static_cast<rtbody_info*>(TARNO_ALLOC(&session, sizeof(rtbody_info), 1));
    cdrecord_info* tail = nullptr;
    uint32_t number = 0;
    for (const Bytes& r : records) {
      const uint32_t length = uint32_t(r.size());
      cdrecord_info* node = NewOwningRecordNode(r.data(), SignatureOf(r), length, length + (length & 1));
      node->record_number = ++number;
      if (tail) LinkRecordNodeAfter(tail, node);
      else list->first_record = node;
      tail = node;
    }
    list->last_record = tail;
    item->Backend->records = list;
    chunk = new KavelRTChunk(&session, item.get());
    chunk->DefineChunk(nullptr, "Everything");
  }
  [[nodiscard]] plat::STATUS Run(uint16_t code, int32_t number2) {
    answer = ActionAnswer{};
    return ProcessRichTextAction(chunk, 0, nullptr, code, 0, number2, 0, 0, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, &answer);
  }
  ActionAnswer answer;
};

void Walk(benchmark::State& state, uint16_t code, int32_t number2) {
  const int runs = int(state.range(0));
  RunsItem e(runs);
  for (auto _ : state) {
    if (e.Run(code, number2)) state.SkipWithError("action failed");
    benchmark::DoNotOptimize(e.answer.returned.text.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * runs);  // text runs
  bench::Label(state, bench::kInMemory, std::to_string(runs) + " text runs");
}

void BM_AllTextInMemory(benchmark::State& state) { Walk(state, kActionTextRead, 1); }
BENCHMARK(BM_AllTextInMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_TextMD5InMemory(benchmark::State& state) { Walk(state, kActionTextMD5, 0); }
BENCHMARK(BM_TextMD5InMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Baseline: the no-op walk over the same item.
void BM_LocateWalkInMemory(benchmark::State& state) { Walk(state, kActionLocate, 0); }
BENCHMARK(BM_LocateWalkInMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
