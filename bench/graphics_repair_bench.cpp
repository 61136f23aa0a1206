// The graphics check over bodies of 100 and 1,000 real pictures (the image
// groups of the fixture notes, one after another, each closed by a text):
// RepairGraphics under VerifyGraphics at every graphic, beside a no-op
// re-emit of every record of the same loaded list through the record
// writer, in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/require.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "copy/copy.h"
#include "platform/note.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "session/session.h"
#include "tests/support/cd_records.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "richtext/model/action_context.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The picture groups of the fixtures: a graphic and the records after it up
// to the next text or paragraph.
std::vector<std::vector<Bytes>> RealPictures() {
  std::vector<std::vector<Bytes>> pictures;
  for (const auto& value : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    // The spans and the record bytes both come from this padded copy, so an offset in a span is
    // valid only for `records` and not for value.records.
    const Bytes records = testsupport::WithZeroPads(value.records);
    // Points at the group being filled, or is null between groups. Growing `pictures` can move its
    // elements, so the pointer is set again right after each emplace_back and never used across
    // one.
    std::vector<Bytes>* open = nullptr;
    for (auto [at, length] : testsupport::RecordSpans(records)) {
      const uint8_t* r = records.data() + at;
      // Records start with a little-endian word: the bytes 0x34 0x12 read as 0x1234.
      const uint16_t word = uint16_t(r[0] | r[1] << 8);
      if (word == kSigGraphic) {
        pictures.emplace_back();
        open = &pictures.back();
      } else if (word == kSigText || (r[0] == kSigParagraph && r[1] != 0 && r[1] != 0xFF)) {
        // A paragraph is recognised by its low byte alone, except where the high byte is 0 or
        // 0xFF; such a record stays in the group.
        open = nullptr;
      }
      // The graphic itself is stored here too, since `open` was set just above. Records before the
      // first graphic of a composite, or after a closing text, find it null and are dropped.
      if (open) open->emplace_back(r, r + length);
    }
  }
  return pictures;
}

// Members are destroyed in reverse order, so the database goes before the directory that holds its
// file.
struct Body {
  testsupport::TempDataDir dir{"tarno_repair_bench"};
  testsupport::TestDatabase db{dir.File("pictures.nsf")};
  plat::NOTEID id = 0;
};

// A stored body of `count` pictures.
std::unique_ptr<Body> PictureBody(int count) {
  // Gathered on the first call and shared by later runs, as reading the fixtures again would give
  // the same groups.
  static const std::vector<std::vector<Bytes>> pictures = RealPictures();
  // Besides telling Run to skip, this keeps the modulo below from dividing by zero.
  if (pictures.empty()) return nullptr;
  testsupport::CdStream stream;
  for (int i = 0; i < count; ++i) {
    // Pictures repeat when the count exceeds those found: with 30 groups, picture 30 is group 0
    // again.
    for (const Bytes& r : pictures[size_t(i) % pictures.size()]) stream.Add(r);
    stream.Add(testsupport::TextRecord("picture"));
  }
  auto body = std::make_unique<Body>();
  body->id = body->db.AddDocument(testsupport::CompositeItems("Body", stream, 60000));
  return body;
}

// The session comes first so that it outlives the item built on it. The chunk is a plain pointer
// and the note a bare handle: Run has to release both itself.
struct Loaded {
  RAZAviZiredod session;
  std::unique_ptr<KavelRTItem> item;
  KavelRTChunk* chunk = nullptr;
  rtaction_info context{};
  plat::NOTEHANDLE note = 0;
};

std::unique_ptr<Loaded> Load(const Body& body, uint16_t action) {
  auto loaded = std::make_unique<Loaded>();
  if (plat::NoteOpen(body.db.handle(), body.id, 0, &loaded->note)) return nullptr;
  loaded->item = std::make_unique<KavelRTItem>(&loaded->session);
  if (loaded->item->ConnectBackend(loaded->note, "Body", 0)) return nullptr;
  loaded->item->CacheRecords = 1;
  loaded->chunk = new KavelRTChunk(&loaded->session, loaded->item.get());
  loaded->chunk->DefineChunk(nullptr, "Everything");
  loaded->chunk->AlterRichText(kActionLocate, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  rtaction_info& c = loaded->context;
  c.session = &loaded->session;
  c.chunk = loaded->chunk;
  c.action_code = action;
  // Only the check, action 2823, is marked as not modifying; the re-emit passes action 0 and so
  // counts as modifying.
  c.modifies = action != 2823;
  return loaded;
}

void Run(benchmark::State& state, bool check) {
  std::unique_ptr<Body> body = PictureBody(int(state.range(0)));
  if (!body) return state.SkipWithError("no fixture notes (set TARNO_FIXTURES)");
  std::unique_ptr<Loaded> loaded = Load(*body, check ? 2823 : 0);
  if (!loaded) return state.SkipWithError("the body did not load");
  rtaction_info& c = loaded->context;
  // Both variants walk this one list, so their times differ by the work done at the records and
  // not by the loading.
  rtbody_info* list = loaded->item->Backend->records;
  long defects = 0;
  for (auto _ : state) {
    // Cleared on each pass, so that `defects` ends as the count of one pass and not the sum over
    // all iterations.
    loaded->session.Globals->PropertyTruth = 0;
    if (check) {
      for (cdrecord_info* n = list->first_record; n; n = n->next) {
        if (n->record_type != kSigGraphic) continue;
        // The call receives just the graphic's own bytes; its place in the list reaches the check
        // through the context.
        c.node = n;
        bench::Require(RepairGraphics(n->data, n->record_type, n->record_length, &c));
      }
    } else {
      // The writer is set up afresh on each pass, within the measured time.
      bench::Require(InitRecordWriter(&c.writer, &loaded->session, loaded->item.get()));
      c.writer.structure_check_override = 1;
      for (cdrecord_info* n = list->first_record; n; n = n->next)
        bench::Require(AppendCDRecord(n->data, n->record_type, n->record_length, &c.writer));
      // The emitted copies are freed on each pass, or they would pile up over the iterations; the
      // pause keeps that freeing out of the figure.
      state.PauseTiming();
      ReleaseRecordList(&loaded->session, loaded->item->Backend->OutputRecords);
      state.ResumeTiming();
    }
    defects = loaded->session.Globals->PropertyTruth;
  }
  state.counters["pictures"] = double(state.range(0));
  state.counters["defects"] = double(defects);
  state.SetLabel(check ? "works in memory, VerifyGraphics" : "works in memory, re-emit of every record");
  // The order matters: the chunk was built on the item and the item on the open note, so they go
  // in reverse before the handle is closed.
  delete loaded->chunk;
  loaded->item.reset();
  plat::NoteClose(loaded->note);
}

void BM_VerifyGraphics(benchmark::State& state) { Run(state, true); }
BENCHMARK(BM_VerifyGraphics)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ReemitPictureRecords(benchmark::State& state) { Run(state, false); }
BENCHMARK(BM_ReemitPictureRecords)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
