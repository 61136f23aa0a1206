// The record writer appending 1,000,000 records, beside a plain memcpy of
// the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "bench/require.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/records/recordlist.h"
#include "richtext/records/writer.h"
#include "richtext/model/rtbackend.h"
#include "tests/support/cd_records.h"
#include "bench/real_bodies.h"

namespace {

// Times two loops over the same repeating sequence of records: one hands each record to
// AppendCDRecord, the other copies its bytes end to end into a buffer sized beforehand. Both take
// their input from RecordMix before timing starts and report the same number of items, so their
// rates compare directly.
constexpr int kRecords = 1000000;

// A small mix of text, paragraph and reference records.
std::vector<testsupport::Bytes> RecordMix() {
  return {testsupport::TextRecord("a line of text in a paragraph"), testsupport::ParagraphRecord(),
          testsupport::PabReferenceRecord(1), testsupport::TextRecord("more")};
}

void BM_WriterAppendsAMillionRecords(benchmark::State& state) {
  const auto mix = RecordMix();
  RAZAviZiredod session;
  for (auto _ : state) {
    // Built anew for each iteration, so set-up and destruction are timed too. The writer is
    // declared after the item it was given and is therefore destroyed before it.
    KavelRTItem item(&session);
    auto writer = std::make_unique<cdwriter_info>();
    bench::Require(InitRecordWriter(writer.get(), &session, &item));
    for (int i = 0; i < kRecords; ++i) {
      const auto& r = mix[size_t(i) % mix.size()];
      // A second byte of 0xFF marks a two-byte signature, low byte first: 85 FF gives 0xFF85.
      // Otherwise the first byte alone is the signature.
      const uint16_t signature = r[1] == 0xFF ? uint16_t(r[0] | (r[1] << 8)) : r[0];
      if (AppendCDRecord(r.data(), signature, uint32_t(r.size()), writer.get())) {
        state.SkipWithError("append failed");
        break;
      }
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_WriterAppendsAMillionRecords)->Unit(benchmark::kMillisecond);

void BM_MemcpyOfAMillionRecords(benchmark::State& state) {
  const auto mix = RecordMix();
  size_t total = 0;
  // Walks the same index sequence as the copy loop, so the copies fill the target exactly.
  for (int i = 0; i < kRecords; ++i) total += mix[size_t(i) % mix.size()].size();
  std::vector<uint8_t> target(total);
  for (auto _ : state) {
    uint8_t* p = target.data();
    for (int i = 0; i < kRecords; ++i) {
      const auto& r = mix[size_t(i) % mix.size()];
      std::memcpy(p, r.data(), r.size());
      p += r.size();
    }
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kRecords);
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_MemcpyOfAMillionRecords)->Unit(benchmark::kMillisecond);

}  // namespace
