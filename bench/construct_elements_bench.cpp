// Image map areas and pictures of image resources, on a note held in memory
// (the document is stored once before the timing; nothing is stored while
// timed).
//
// Areas: 20 and then 200 areas added one after the other to the image map
// of one graphic through the image-map hotspot action; each new area writes
// the map's records again, so the areas per second of the two sizes show
// whether adding areas stays linear. Beside them, pictures built by
// ImportImage per second in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/require.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "platform/note.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/action.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"
#include "richtext/model/action_context.h"

namespace {

using testsupport::Bytes;
using testsupport::CdStream;

// A note in memory whose body holds a paragraph and one graphic, its item
// and a chunk on it.
class Workbench {
 public:
  Workbench() : dir_("elements_bench"), db_("bench.nsf") {}
  ~Workbench() { Close(); }

  // The document is stored once (outside the timing); each opening reads
  // it afresh, and the edits stay in the note in memory.
  void Open() {
    Close();
    if (!note_id_) {
      CdStream body = CdStream::TextParagraphs({"body"});
      body.Add(CdStream{testsupport::BeginRecord(153), testsupport::GraphicRecord(),
                        testsupport::ImageHeaderRecord(300, 200), testsupport::EndRecord(153)});
      note_id_ = db_.AddDocument({testsupport::CompositeItem("Body", body)});
    }
    bench::Require(plat::NoteOpen(db_.handle(), note_id_, 0, &note_));
    item_ = std::make_unique<KavelRTItem>(&session_);
    bench::Require(item_->ConnectBackend(note_, "Body", 0));
  }
  void Close() {
    ReleaseChunks();
    if (!item_) return;
    item_.reset();
    plat::NoteClose(note_);
    note_ = 0;
  }
  KavelRTChunk* Chunk(const char* definition) {
    chunks_.push_back(std::make_unique<KavelRTChunk>(&session_, item_.get()));
    chunks_.back()->DefineChunk(nullptr, definition);
    return chunks_.back().get();
  }
  void ReleaseChunks() { chunks_.clear(); }
  [[nodiscard]] plat::STATUS AddArea(KavelRTChunk* graphic, char* coordinates, char* shape) {
    graphic->AlterRichText(kActionSetImageHotspot, 0, 0, 0, 0, coordinates, shape, nullptr, nullptr);
    return graphic->Status;
  }
  [[nodiscard]] plat::STATUS Locate(KavelRTChunk* chunk) {
    return ProcessRichTextAction(chunk, note_, "Body", kActionLocate, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                 nullptr, nullptr);
  }

  RAZAviZiredod session_;
  std::unique_ptr<KavelRTItem> item_;

 private:
  testsupport::TempDataDir dir_;
  testsupport::TestDatabase db_;
  plat::NOTEID note_id_ = 0;
  plat::NOTEHANDLE note_ = 0;
  std::vector<std::unique_ptr<KavelRTChunk>> chunks_;
};

void BM_ImageMapAreasAddedOneByOne(benchmark::State& state) {
  Workbench bench;
  const int count = int(state.range(0));
  char coordinates[] = "left=10 top=10 width=40 height=30";
  char shape[] = "rect";
  for (auto _ : state) {
    state.PauseTiming();
    bench.Open();
    KavelRTChunk* graphic = bench.Chunk("Graphic 1");
    state.ResumeTiming();
    plat::STATUS status = 0;
    int i = 0;
    for (; i < count && !status; ++i) status = bench.AddArea(graphic, coordinates, shape);
    state.PauseTiming();
    if (status) {
      state.SkipWithError(("area " + std::to_string(i) + " failed: status " + std::to_string(status)).c_str());
      bench.Close();
      break;
    }
    bench.Close();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ImageMapAreasAddedOneByOne)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Name(
    "memory: image map areas added one by one to one map (items: areas)");

void BM_ImportImage(benchmark::State& state) {
  Workbench bench;
  bench.Open();
  KavelRTChunk* chunk = bench.Chunk("Everything");
  bench::Require(bench.Locate(chunk));
  rtaction_info context{};
  context.session = &bench.session_;
  context.chunk = chunk;
  const int count = int(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    ReleaseRecordList(&bench.session_, bench.item_->Backend->OutputRecords);
    bench::Require(InitRecordWriter(&context.writer, &bench.session_, bench.item_.get()));
    state.ResumeTiming();
    plat::STATUS status = 0;
    for (int i = 0; i < count && !status; ++i)
      status = ImportImage(3, 19, "logo.gif?OpenImageResource",
                           "AltText=Logo ImageHTMLID='logo' WrapText=WRAP_FLOAT_LEFT", 0, &context);
    if (status) {
      state.SkipWithError("picture failed");
      break;
    }
  }
  ReleaseRecordList(&bench.session_, bench.item_->Backend->OutputRecords);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ImportImage)->Arg(20)->Arg(200)->Name("memory: ImportImage pictures into an item's output (items: pictures)");

}  // namespace
