// The action engine: locating a cell and walking every text run of a 10 MB
// item beside a plain scan of the same records; and a modifying walk whose
// untouched records are copied before each of N targets, beside the record
// writer re-emitting the same records alone (a quadratic catch-up shows as
// a per-target cost that grows with N).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/engine/chunkdef.h"
#include "richtext/records/recordlist.h"
#include "rtchunk/chunk_context.h"
#include "rtitem/rtbackend.h"
#include "session/globals.h"
#include "session/pool.h"
#include "tests/support/cd_records.h"

namespace {

using testsupport::Bytes;

uint16_t SignatureOf(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | (r[1] << 8)) : r[0]; }

// An item whose loaded records are `records`, with chunks on it.
struct EngineItem {
  RAZAviZiredod session;
  std::unique_ptr<KavelRTItem> item;

  explicit EngineItem(const std::vector<Bytes>& records) : item(std::make_unique<KavelRTItem>(&session)) {
    item->IsConnected = 1;
    item->CacheRecords = 1;  // edits stay in memory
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
  }
  KavelRTChunk* Chunk(const char* definition) {
    auto* chunk = new KavelRTChunk(&session, item.get());
    chunk->DefineChunk(nullptr, definition);
    return chunk;
  }
  plat::STATUS Run(KavelRTChunk* chunk, uint16_t code, char* text1 = nullptr) {
    return ProcessRichTextAction(chunk, 0, nullptr, code, 0, 0, 0, 0, text1, nullptr, nullptr, nullptr, nullptr);
  }
};

void AddTable(std::vector<Bytes>& r, int rows) {
  r.push_back(testsupport::ParagraphRecord());
  r.push_back(testsupport::TableBeginRecord());
  for (uint8_t row = 0; row < rows; ++row) {
    for (uint8_t column = 0; column < 2; ++column) {
      r.push_back(testsupport::TableCellRecord({.row = row, .column = column}));
      r.push_back(testsupport::TextRecord("cell"));
    }
  }
  r.push_back(testsupport::TableEndRecord());
}

// About 10 MB: paragraphs of 200 characters, a small table every 1,000.
std::vector<Bytes> TenMegabytes() {
  std::vector<Bytes> r{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1)};
  const std::string text(200, 'x');
  size_t bytes = 0;
  for (int i = 0; bytes < 10u * 1024 * 1024; ++i) {
    if (i % 1000 == 0) AddTable(r, 3);
    r.push_back(testsupport::ParagraphRecord());
    r.push_back(testsupport::PabReferenceRecord(1));
    r.push_back(testsupport::TextRecord(text));
    bytes += 2 + 4 + 208;
  }
  return r;
}

const std::vector<Bytes>& BigItem() {
  static const std::vector<Bytes> records = TenMegabytes();
  return records;
}

void Walks(benchmark::State& state, const char* definition) {
  EngineItem e(BigItem());
  KavelRTChunk* chunk = e.Chunk(definition);
  for (auto _ : state) {
    e.session.Globals->TargetFirstRecord = 0;
    if (e.Run(chunk, kActionLocate)) state.SkipWithError("locate failed");
    benchmark::DoNotOptimize(e.session.Globals->TargetLastRecord);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));  // walks
}

void BM_LocateCellIn10MB(benchmark::State& state) { Walks(state, "Table 1; Row 2; Column 1"); }
BENCHMARK(BM_LocateCellIn10MB)->Unit(benchmark::kMillisecond);

void BM_CountTextRunsIn10MB(benchmark::State& state) { Walks(state, "Text *"); }
BENCHMARK(BM_CountTextRunsIn10MB)->Unit(benchmark::kMillisecond);

// Baseline: every record of the same list visited, its signature and length read.
void BM_PlainScanOf10MB(benchmark::State& state) {
  EngineItem e(BigItem());
  for (auto _ : state) {
    uint64_t sum = 0;
    for (const cdrecord_info* n = e.item->Backend->records->first_record; n; n = n->next)
      sum += n->record_length + n->record_type + n->data[0];
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PlainScanOf10MB)->Unit(benchmark::kMillisecond);

// N text runs, each behind a paragraph and a reference that stay untouched.
std::vector<Bytes> TextRuns(int count) {
  std::vector<Bytes> r{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1)};
  for (int i = 0; i < count; ++i) {
    r.push_back(testsupport::ParagraphRecord());
    r.push_back(testsupport::PabReferenceRecord(1));
    r.push_back(testsupport::TextRecord("a run of text"));
  }
  return r;
}

// A modifying action on every text run: the records between two targets are
// copied before each one.
void BM_CatchUpCopyOverTargets(benchmark::State& state) {
  const int targets = int(state.range(0));
  EngineItem e(TextRuns(targets));
  KavelRTChunk* chunk = e.Chunk("Text *");
  char font[] = "Bold";
  for (auto _ : state) {
    if (e.Run(chunk, 2363, font)) state.SkipWithError("edit failed");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * targets);  // targets
}
BENCHMARK(BM_CatchUpCopyOverTargets)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Baseline: the same records re-emitted through the record writer alone.
void BM_WriterReemitsTheSameRecords(benchmark::State& state) {
  const int targets = int(state.range(0));
  const std::vector<Bytes> records = TextRuns(targets);
  RAZAviZiredod session;
  for (auto _ : state) {
    KavelRTItem item(&session);
    auto writer = std::make_unique<cdwriter_info>();
    InitRecordWriter(writer.get(), &session, &item);
    for (const Bytes& r : records)
      if (AppendCDRecord(r.data(), SignatureOf(r), uint32_t(r.size()), writer.get())) state.SkipWithError("append failed");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * targets);
}
BENCHMARK(BM_WriterReemitsTheSameRecords)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
