// Loading and writing back a 10 MB rich text item built from the records of
// the real notes (or from synthetic records when they are absent), the same
// through a connected item that commits and saves, beside a plain memcpy of
// the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/note.h"
#include "richtext/records/loader.h"
#include "richtext/records/recordlist.h"
#include "richtext/records/writeback.h"
#include "rtitem/rtbackend.h"
#include "session/pool.h"
#include "richtext/records/recordlist.h"
#include "tests/support/cd_stream.h"
#include "tests/support/fixtures.h"
#include "tests/support/item_binding.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::Bytes;
using testsupport::CdStream;

constexpr size_t kItemBytes = 10u << 20;

// The records of one stored stream, each as its own byte string.
void AddRecords(const Bytes& records, CdStream& out) {
  for (const auto& [at, length] : testsupport::RecordSpans(records))
    out.Add(Bytes(records.begin() + long(at), records.begin() + long(at + length)));
}

// About 10 MB of records: the fixture values one after another, over and
// over; synthetic text paragraphs when there are no fixtures.
CdStream TenMegabytes() {
  CdStream out;
  const auto composites = testsupport::FixtureComposites(testsupport::FixtureNotes());
  while (out.Records().size() < kItemBytes) {
    if (composites.empty())
      out.Add(CdStream::TextParagraphs({"a synthetic paragraph of plain text", "and another"}));
    for (const auto& c : composites) {
      AddRecords(c.records, out);
      if (out.Records().size() >= kItemBytes) break;
    }
  }
  return out;
}

struct BenchNote {
  testsupport::TempDataDir dir{"records_bench"};
  testsupport::TestDatabase db{"bench.nsf"};
  CdStream records = TenMegabytes();
  plat::NOTEID id =
      db.AddNote({plat::NOTE_CLASS_DOCUMENT, testsupport::CompositeItems("Body", records, 49000)});
};

BenchNote& Note() {
  static BenchNote note;
  return note;
}

void BM_LoadAndWriteBack10MB(benchmark::State& state) {
  BenchNote& fixture = Note();
  RAZAviZiredod session;
  plat::NOTEHANDLE note = 0;
  plat::NoteOpen(fixture.db.handle(), fixture.id, 0, &note);
  KavelRTItem item(&session);
  testsupport::BindItem(item, note, "Body");
  size_t records = 0;
  for (auto _ : state) {
    rtbody_info* list = LoadRichTextRecords(&item, nullptr, 0, 0, nullptr);
    records = 0;
    for (cdrecord_info* n = list->first_record; n; n = n->next) ++records;
    if (WriteRichTextRecords(list, &item)) state.SkipWithError("write-back failed");
    FreeRecordList(&session, list);
    TARNO_FREE(&session, list);
  }
  plat::NoteClose(note);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.records.Records().size()));
  state.counters["records"] = double(records);
}
BENCHMARK(BM_LoadAndWriteBack10MB)->Unit(benchmark::kMillisecond);

// An item connected by note ID, its records loaded, committed and the note
// stored: the write-back above plus opening, connecting and the store.
void BM_ConnectCommitAndSave10MB(benchmark::State& state) {
  BenchNote& fixture = Note();
  RAZAviZiredod session;
  for (auto _ : state) {
    KavelRTItem item(&session);
    item.Connect("", fixture.db.path().c_str(), uint32_t(fixture.id), "Body", 0, nullptr);
    item.Backend->records = LoadRichTextRecords(&item, nullptr, 0, 0, nullptr);
    item.CacheRecords = 1;
    if (!item.IsConnected || item.Save()) state.SkipWithError("connect, commit or save failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.records.Records().size()));
}
BENCHMARK(BM_ConnectCommitAndSave10MB)->Unit(benchmark::kMillisecond);

void BM_MemcpyOfThe10MB(benchmark::State& state) {
  const Bytes& bytes = Note().records.Records();
  std::vector<uint8_t> target(bytes.size());
  for (auto _ : state) {
    std::memcpy(target.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_MemcpyOfThe10MB)->Unit(benchmark::kMillisecond);

}  // namespace
