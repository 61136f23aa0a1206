// Text appended through the chunk's methods, on an item of a stand-in note
// whose records stay loaded between edits: to the 1,000th cell of a large
// table, and to every one of 10,000 targets of "Text *". Each walk copies
// the untouched records before a target in one run (the catch-up copy), so
// the baselines re-emit the same records through the record writer alone.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/records/recordlist.h"
#include "richtext/records/writer.h"
#include "rtitem/rtbackend.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::CdStream;

constexpr int kTableRows = 500;    // two columns: the 1,000th cell is the last
constexpr int kTextRuns = 10000;

CdStream LargeTable() {
  CdStream body = CdStream::TextParagraphs({"before the table"});
  body.Add(testsupport::ParagraphRecord()).Add(testsupport::TableBeginRecord());
  for (int row = 0; row < kTableRows; ++row)
    for (uint8_t column = 0; column < 2; ++column) {
      testsupport::TableCell cell;
      cell.row = uint8_t(row);
      cell.column = column;
      body.Add(testsupport::TableCellRecord(cell)).Add(testsupport::TextRecord("cell text"));
    }
  return body.Add(testsupport::TableEndRecord());
}

CdStream ManyTextRuns() {
  std::vector<std::string> paragraphs;
  for (int i = 0; i < kTextRuns; ++i) paragraphs.push_back("paragraph " + std::to_string(i));
  return CdStream::TextParagraphs(paragraphs);
}

// A stand-in database with one document whose "Body" holds the records, and
// an item of it that keeps its records loaded (edits are not committed).
class LoadedItem {
 public:
  explicit LoadedItem(const CdStream& body) : dir_("text_edits_bench"), db_("bench.nsf") {
    const plat::NOTEID id = db_.AddDocument({testsupport::CompositeItem("Body", body)});
    item_ = std::make_unique<KavelRTItem>(&session_);
    item_->Connect("", db_.path().c_str(), id, "Body", 0, "");
    item_->CacheRecords = 1;
  }
  KavelRTItem* item() { return item_.get(); }
  RAZAviZiredod* session() { return &session_; }
  // Drops the edited records and loads the stored ones again.
  void Reload(KavelRTChunk* any_chunk) {
    ReleaseRecordList(&session_, item_->Backend->records);
    any_chunk->AlterRichText(kActionLocate, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  }

 private:
  testsupport::TempDataDir dir_;
  testsupport::TestDatabase db_;
  RAZAviZiredod session_;
  std::unique_ptr<KavelRTItem> item_;
};

void AppendEverywhere(benchmark::State& state, LoadedItem& loaded, KavelRTChunk* chunk, int64_t targets) {
  loaded.Reload(chunk);
  for (auto _ : state) {
    if (chunk->AppendText("appended", 8, "Bold")) state.SkipWithError("AppendText failed");
    state.PauseTiming();
    loaded.Reload(chunk);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * targets);
}

// The records of the item re-emitted once through the record writer.
void ReemitLoaded(benchmark::State& state, LoadedItem& loaded, int64_t per_iteration) {
  KavelRTItem* item = loaded.item();
  for (auto _ : state) {
    cdwriter_info writer;
    InitRecordWriter(&writer, loaded.session(), item);
    for (const cdrecord_info* n = item->Backend->records->first_record; n && n->record_length; n = n->next)
      AppendCDRecord(n->data, n->record_type, n->record_length, &writer);
    ReleaseRecordList(loaded.session(), item->Backend->OutputRecords);
  }
  state.SetItemsProcessed(state.iterations() * per_iteration);
}

void BM_AppendTextTo1000thCell(benchmark::State& state) {
  LoadedItem loaded(LargeTable());
  KavelRTChunk* table = loaded.item()->DefineChunk("Table 1");
  KavelRTChunk* cell = table->DefineSubChunk("Row 500; Column 2");
  AppendEverywhere(state, loaded, cell, 1);
  delete cell;
}
BENCHMARK(BM_AppendTextTo1000thCell)->Unit(benchmark::kMicrosecond);

void BM_BaselineReemitLargeTable(benchmark::State& state) {
  LoadedItem loaded(LargeTable());
  loaded.Reload(loaded.item()->DefineChunk("Everything"));
  ReemitLoaded(state, loaded, 1);
}
BENCHMARK(BM_BaselineReemitLargeTable)->Unit(benchmark::kMicrosecond);

void BM_AppendTextTo10000TextTargets(benchmark::State& state) {
  LoadedItem loaded(ManyTextRuns());
  AppendEverywhere(state, loaded, loaded.item()->DefineChunk("Text *"), kTextRuns);
}
BENCHMARK(BM_AppendTextTo10000TextTargets)->Unit(benchmark::kMillisecond);

void BM_BaselineReemit10000TextRuns(benchmark::State& state) {
  LoadedItem loaded(ManyTextRuns());
  loaded.Reload(loaded.item()->DefineChunk("Everything"));
  ReemitLoaded(state, loaded, kTextRuns);
}
BENCHMARK(BM_BaselineReemit10000TextRuns)->Unit(benchmark::kMillisecond);

}  // namespace
