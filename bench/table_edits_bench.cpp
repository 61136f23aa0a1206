// Table and field edits on items held in memory: MergeCells and ChangeTable
// on tables of 64 x 16 and 255 x 64 cells, RemoveFields "*" on forms of 100
// and 1,000 fields, each beside the no-op walk (Locate) of the same item in
// the same run. The records are loaded once; an edit's result is dropped and
// the stored records loaded again outside the timing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/note.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "session/session.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

using testsupport::Bytes;
using testsupport::CdStream;

// Cells are written row by row, each as a cell record followed by its text, between the table's
// begin and end records.
CdStream Table(int rows, int columns) {
  CdStream body = CdStream::TextParagraphs({"table"});
  // Row and column counts are stored in one byte each, so 255 is the largest table side this can
  // build; 256 would turn into 0.
  body.Add(testsupport::ParagraphRecord()).Add(testsupport::PreTableBeginRecord(uint8_t(rows), uint8_t(columns)));
  body.Add(testsupport::TableBeginRecord());
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      testsupport::TableCell cell;
      cell.row = uint8_t(r);
      cell.column = uint8_t(c);
      // Columns are 200 units wide and touch: column 3 runs from 600 to 800. The last of 64
      // columns ends at 12,800, well within 16 bits.
      cell.left = uint16_t(c * 200);
      cell.right = uint16_t(c * 200 + 200);
      body.Add(testsupport::TableCellRecord(cell)).Add(testsupport::TextRecord("cell"));
    }
  return body.Add(testsupport::TableEndRecord());
}

// Each field adds four records: begin, the field itself, end, and a text label after it.
CdStream Form(int fields) {
  CdStream body = CdStream::TextParagraphs({"form"});
  for (int i = 0; i < fields; ++i) {
    const std::string name = "Field" + std::to_string(i);
    // The name follows a zeroed 32-byte block, and byte 26 of that block holds its length.
    // "Field12" gives 39 bytes with 7 at byte 26; the longest name used, "Field999", has 8
    // characters, so one byte is enough.
    Bytes field(32 + name.size(), 0);
    field[26] = uint8_t(name.size());
    std::copy(name.begin(), name.end(), field.begin() + 32);
    body.Add(testsupport::BeginRecord(0xFF8A)).Add(testsupport::Record(0xFF8A, field));
    body.Add(testsupport::EndRecord(0xFF8A)).Add(testsupport::TextRecord("label"));
  }
  return body;
}

// An item in a stand-in database whose records stay in memory.
class Workbench {
 public:
  // Either early return leaves connected_ false. The note may then be open without a connected
  // item, a state the destructor also handles.
  explicit Workbench(const CdStream& body) : db_("table-edits.nsf") {
    const plat::NOTEID id = db_.AddDocument({testsupport::CompositeItem("Body", body)});
    if (plat::NoteOpen(db_.handle(), id, 0, &note_) != 0) return;
    item_ = std::make_unique<KavelRTItem>(&session_);
    if (item_->ConnectBackend(note_, "Body", 0) != 0) return;
    item_->CacheRecords = 1;
    connected_ = true;
  }
  // False when the note did not open or the item did not connect: nothing
  // to measure then.
  bool connected() const { return connected_; }
  // The item was connected through the note's handle, so it goes first and the note is closed
  // after it. The database, directory and session follow as members.
  ~Workbench() {
    item_.reset();
    if (note_) plat::NoteClose(note_);
  }
  // Call this only once connected() is true: item_ is null when the note did not open.
  KavelRTChunk* Chunk(const char* definition) { return item_->DefineChunk(definition); }
  // Only drops the list. The null pointer keeps the freed records from being used again, and the
  // next action on the chunk has to load the stored ones.
  void Reload() {
    ReleaseRecordList(&session_, item_->Backend->records);
    item_->Backend->records = nullptr;
  }

 private:
  // Members are destroyed in reverse order, so the session outlives the item that holds its
  // address, and the directory outlives the database.
  RAZAviZiredod session_;
  testsupport::TempDataDir dir_;
  testsupport::TestDatabase db_;
  plat::NOTEHANDLE note_ = 0;
  std::unique_ptr<KavelRTItem> item_;
  bool connected_ = false;
};

enum class Edit { kWalk, kMerge, kChangeTable, kRemoveFields };

void Run(benchmark::State& state, Edit edit, const CdStream& body, const char* label) {
  Workbench bench(body);
  if (!bench.connected()) return state.SkipWithError("the item did not connect");
  // The walk and the field removal cover the whole item, while the two table edits address just
  // the table.
  KavelRTChunk* chunk = bench.Chunk(edit == Edit::kRemoveFields || edit == Edit::kWalk ? "Everything" : "Table 1");
  chunk->AlterRichText(kActionLocate, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);  // loads the records
  char properties[] = "RowCycleMilliseconds=500 TableWidth=FIXED";
  char pattern[] = "*";
  for (auto _ : state) {
    switch (edit) {
      case Edit::kWalk: chunk->AlterRichText(kActionLocate, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr); break;
      case Edit::kMerge: chunk->MergeCells(1, 1, 2, 2); break;
      case Edit::kChangeTable: chunk->AlterRichText(kActionChangeTable, 0, 0, 0, 0, properties, nullptr, nullptr, nullptr); break;
      case Edit::kRemoveFields: chunk->AlterRichText(kActionRemoveFields, 1, 0, 0, 0, pattern, nullptr, nullptr, nullptr); break;
    }
    // Checked on every pass, so a failing edit ends the run instead of reporting a time for work
    // not done.
    if (chunk->Status) return state.SkipWithError("the edit failed");
    // A walk leaves the records as they were, so it needs no reload.
    if (edit == Edit::kWalk) continue;
    // Without this reset the second pass would work on cells already merged or fields already
    // gone. The locate brings the records back into memory before the clock restarts, so loading
    // is not charged to the next edit.
    state.PauseTiming();
    bench.Reload();
    chunk->AlterRichText(kActionLocate, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    state.ResumeTiming();
  }
  // Items are the records of the unedited body, which makes an edit's rate directly comparable
  // with the walk over the same body.
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(body.RecordCount()));
  state.SetLabel(std::string("in memory, records; ") + label);
}

// The row count selects the width too: 64 rows give 64 x 16, or 1,024 cells, and 255 rows give 255
// x 64, or 16,320.
CdStream TableOf(int64_t rows) { return Table(int(rows), rows >= 255 ? 64 : 16); }

void BM_MergeCells(benchmark::State& s) { Run(s, Edit::kMerge, TableOf(s.range(0)), "MergeCells 1,1,2,2"); }
void BM_ChangeTable(benchmark::State& s) { Run(s, Edit::kChangeTable, TableOf(s.range(0)), "ChangeTable"); }
void BM_TableWalkBaseline(benchmark::State& s) { Run(s, Edit::kWalk, TableOf(s.range(0)), "no-op walk, baseline"); }
void BM_RemoveFields(benchmark::State& s) { Run(s, Edit::kRemoveFields, Form(int(s.range(0))), "RemoveFields *"); }
void BM_FormWalkBaseline(benchmark::State& s) { Run(s, Edit::kWalk, Form(int(s.range(0))), "no-op walk, baseline"); }

BENCHMARK(BM_MergeCells)->Arg(64)->Arg(255)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChangeTable)->Arg(64)->Arg(255)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableWalkBaseline)->Arg(64)->Arg(255)->Unit(benchmark::kMillisecond);
// Here the argument is a number of fields, not rows.
BENCHMARK(BM_RemoveFields)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormWalkBaseline)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
