// The copy engine's append of another item, as AppendRTItem runs it: real
// records (the fixture bodies repeated to 1 and 10 MB) copied into a loaded
// 1 MB item, beside the load and write-back of the same bytes; and a copy of
// 20 and of 2,000 paragraph definitions that the target has no equal of.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/require.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "copy/copy.h"
#include "platform/database.h"
#include "platform/status.h"
#include "platform/note.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "session/session.h"
#include "tests/support/cd_records.h"
#include "tests/support/item_binding.h"
#include "tests/support/test_database.h"
#include "richtext/model/action_context.h"

namespace {

// One append of the source note's "Body" into a fresh output of the target;
// the output is released outside the timing.
[[nodiscard]] plat::STATUS AppendItem(bench::LoadedBody& target, plat::DBHANDLE db, plat::NOTEHANDLE source,
                        benchmark::State& state) {
  RAZAviZiredod* session = target.session();
  session->Globals->lookup_db = db;
  session->Globals->lookup_note = source;
  auto c = std::make_unique<rtaction_info>();
  c->session = session;
  c->chunk = target.Chunk("Everything");
  c->action_code = kActionAppendRTItem;
  c->modifies = 1;
  state.PauseTiming();
  bench::Require(InitRecordWriter(&c->writer, session, target.item()));
  state.ResumeTiming();
  const plat::STATUS status = CopyForeignRecords(c->chunk, c.get(), 3);
  state.PauseTiming();
  ReleaseRecordList(session, target.item()->Backend->OutputRecords);
  delete c->chunk;
  state.ResumeTiming();
  return status;
}

void BM_AppendRTItemOfRealBody(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const bench::StoredBody& body = bench::StoredRealBody(megabytes);
  testsupport::OpenNote source(body.db, body.id);
  bench::LoadedBody target(bench::StoredRealBody(1));
  if (!target.ok()) return state.SkipWithError("the target did not load");
  for (auto _ : state)
    if (AppendItem(target, body.db, source.handle(), state)) return state.SkipWithError("the copy failed");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.bytes));
  bench::Label(state, bench::kInMemory, std::to_string(megabytes) + " MB item into a 1 MB item");
}
BENCHMARK(BM_AppendRTItemOfRealBody)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Baseline: the same bytes loaded and written back into their open note.
void BM_AppendRTItemBaselineLoadAndWriteBack(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const bench::StoredBody& body = bench::StoredRealBody(size_t(state.range(0)));
  testsupport::OpenNote note(body.db, body.id);
  RAZAviZiredod session;
  for (auto _ : state) {
    KavelRTItem item(&session);
    testsupport::BindItem(item, note.handle(), "Body");
    item.Backend->records = LoadRichTextRecords(&item, nullptr, 0, 0, nullptr);
    if (item.Commit()) return state.SkipWithError("commit failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.bytes));
  bench::Label(state, bench::kInMemory, std::to_string(state.range(0)) + " MB, baseline");
}
BENCHMARK(BM_AppendRTItemBaselineLoadAndWriteBack)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// A source of `count` paragraphs, each under a definition of its own that no
// definition of the target equals (margins the real bodies do not use).
const testsupport::CdStream& DefinitionsBody(size_t count) {
  static testsupport::CdStream bodies[2];
  testsupport::CdStream& body = bodies[count > 100 ? 1 : 0];
  if (body.RecordCount()) return body;
  for (size_t i = 0; i < count; ++i) {
    testsupport::ParagraphDefinition d;
    d.id = uint16_t(i + 1);
    d.left_margin = uint16_t(7 + i);
    d.first_line_left_margin = d.left_margin;
    body.Add(testsupport::ParagraphRecord()).Add(testsupport::PabDefinitionRecord(d));
    body.Add(testsupport::PabReferenceRecord(d.id)).Add(testsupport::TextRecord("p" + std::to_string(i)));
  }
  return body;
}

// A database made anew: one an earlier run left under the name goes first.
testsupport::TestDatabase* FreshDatabase(const char* name) {
  const plat::STATUS removed = plat::DbDelete(name);
  if (removed != 0 && removed != plat::ERR_NO_SUCH_DATABASE) bench::Require(removed);
  return new testsupport::TestDatabase(name);
}

void BM_CopyParagraphDefinitionsWithoutEqual(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const size_t count = size_t(state.range(0));
  static testsupport::TestDatabase* db = FreshDatabase("copy-definitions.nsf");
  const plat::NOTEID id = db->AddDocument({testsupport::CompositeItem("Body", DefinitionsBody(count))});
  testsupport::OpenNote source(db->handle(), id);
  bench::LoadedBody target(bench::StoredRealBody(1));
  if (!target.ok()) return state.SkipWithError("the target did not load");
  for (auto _ : state)
    if (AppendItem(target, db->handle(), source.handle(), state)) return state.SkipWithError("the copy failed");
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
  bench::Label(state, bench::kInMemory, std::to_string(count) + " definitions into a 1 MB item");
}
BENCHMARK(BM_CopyParagraphDefinitionsWithoutEqual)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
