// The copy of a whole rich text item of real records (the fixture bodies
// repeated to 1 and 10 MB) into an item of another note, beside loading the
// same item and writing its list back, in the same run; and the record
// copier's paragraph renumbering, which walks the target's records for every
// definition without an equal: 20 and 2,000 definitions, beside the same
// records copied without renumbering.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/require.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "copy/copy.h"
#include "platform/note.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "session/session.h"
#include "tests/support/cd_records.h"
#include "tests/support/record_nodes.h"
#include "richtext/model/action_context.h"

namespace {

// A new note of the body's database with an empty "Copy" item.
struct TargetNote {
  explicit TargetNote(RAZAviZiredod* session, plat::DBHANDLE db) : item(session) {
    bench::Require(plat::NoteCreate(db, &note));
    bench::Require(item.ConnectBackend(note, "Copy", 1));
  }
  ~TargetNote() {
    if (note) plat::NoteClose(note);
  }
  plat::NOTEHANDLE note = 0;
  KavelRTItem item;
};

void BM_CopyRichTextItem(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const bench::StoredBody& body = bench::StoredRealBody(megabytes);
  bench::LoadedBody source(body);
  if (!source.ok()) return state.SkipWithError("the body did not load");
  TargetNote target(source.session(), body.db);
  for (auto _ : state) {
    if (CopyRichTextItem(source.item(), &target.item, 0, 0)) return state.SkipWithError("the copy failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.bytes));
  bench::Label(state, bench::kInMemory, std::to_string(megabytes) + " MB into another note");
}
BENCHMARK(BM_CopyRichTextItem)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Baseline: the same item loaded into a record list and written back into
// the other note.
void BM_LoadAndWriteBackBaseline(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const bench::StoredBody& body = bench::StoredRealBody(megabytes);
  bench::LoadedBody source(body);
  if (!source.ok()) return state.SkipWithError("the body did not load");
  TargetNote target(source.session(), body.db);
  for (auto _ : state) {
    rtbody_info* list = LoadRichTextRecords(source.item(), nullptr, 0, source.item()->Handle, "Body");
    if (!list) return state.SkipWithError("the load failed");
    list->note_handle = target.note;
    list->item_name = "Copy";
    const plat::STATUS status = WriteRichTextRecords(list, &target.item);
    ReleaseRecordList(source.session(), list);
    if (status) return state.SkipWithError("the write-back failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.bytes));
  bench::Label(state, bench::kInMemory, std::to_string(megabytes) + " MB, baseline");
}
BENCHMARK(BM_LoadAndWriteBackBaseline)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// `count` definitions that the target (a real 1 MB body) has no equal of,
// each with a reference and a text.
std::vector<testsupport::Bytes> Definitions(int count) {
  std::vector<testsupport::Bytes> records;
  for (int i = 1; i <= count; ++i) {
    testsupport::ParagraphDefinition d;
    d.id = uint16_t(i);
    d.left_margin = d.first_line_left_margin = uint16_t(7000 + i);
    d.right_margin = 17;
    records.push_back(testsupport::PabDefinitionRecord(d));
    records.push_back(testsupport::PabReferenceRecord(uint16_t(i)));
    records.push_back(testsupport::TextRecord("t"));
  }
  return records;
}

void CopyDefinitions(benchmark::State& state, uint16_t offset) {
  if (!bench::HaveFixtures(state)) return;
  const int count = int(state.range(0));
  bench::LoadedBody target(bench::StoredRealBody(1));
  if (!target.ok()) return state.SkipWithError("the body did not load");
  const testsupport::RecordNodeList source(Definitions(count));
  KavelRTChunk* chunk = target.Chunk("Everything");
  auto c = std::make_unique<rtaction_info>();
  for (auto _ : state) {
    state.PauseTiming();
    *c = rtaction_info{};
    c->session = target.session();
    c->chunk = chunk;
    c->action_code = kActionAppendRTItem;
    c->pab_id_offset = offset;
    ReleaseRecordList(target.session(), target.item()->Backend->OutputRecords);
    bench::Require(InitRecordWriter(&c->writer, target.session(), target.item()));
    ClearParagraphIdMap();
    state.ResumeTiming();
    for (cdrecord_info* node = source.first(); node; node = node->next) {
      c->node = node;
      if (CopyOneRecord(node->data, node->record_type, node->record_length, c.get()))
        return state.SkipWithError("the copy failed");
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
  bench::Label(state, bench::kInMemory,
               std::to_string(count) + " definitions into a 1 MB item" + (offset ? "" : ", baseline"));
}

void BM_CopyDefinitionsWithoutEqual(benchmark::State& state) { CopyDefinitions(state, 300); }
BENCHMARK(BM_CopyDefinitionsWithoutEqual)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond);

// Baseline: the same records without renumbering (no walk of the target).
void BM_CopyDefinitionsBaseline(benchmark::State& state) { CopyDefinitions(state, 0); }
BENCHMARK(BM_CopyDefinitionsBaseline)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
