// The editing actions over a 10 MB item (in memory: records loaded once and
// kept loaded, nothing read from or written to the store): ChangeParagraph
// and ReplaceText with 1,000 and 10,000 targets beside the no-op walk
// (locate) of the same item, and RemoveLinks over 1,000 and 10,000 links
// beside the no-op walk of that item.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/require.h"
#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "richtext/engine/action.h"
#include "richtext/records/recordlist.h"
#include "richtext/model/rtbackend.h"
#include "session/pool.h"
#include "tests/support/cd_records.h"

namespace {

using testsupport::Bytes;

constexpr int kParagraphs = 10000;       // of about 1 KB each: 10 MB
constexpr size_t kParagraphBytes = 1000;

uint16_t SignatureOf(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | (r[1] << 8)) : r[0]; }

// An item whose records stay loaded in memory, and a chunk on all of it.
struct LoadedItem {
  RAZAviZiredod session;
  std::unique_ptr<KavelRTItem> item;
  KavelRTChunk* chunk = nullptr;

  explicit LoadedItem(const std::vector<Bytes>& records) : item(std::make_unique<KavelRTItem>(&session)) {
    item->IsConnected = 1;
    item->CacheRecords = 1;
    Load(records);
    chunk = new KavelRTChunk(&session, item.get());
    chunk->DefineChunk(nullptr, "Everything");
  }
  void Load(const std::vector<Bytes>& records) {
    ReleaseRecordList(&session, item->Backend->records);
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
  [[nodiscard]] plat::STATUS Run(uint16_t code, int32_t n1, int32_t n2, int32_t n3, const char* t1, const char* t2) {
    return ProcessRichTextAction(chunk, 0, nullptr, code, n1, n2, n3, 0, const_cast<char*>(t1), const_cast<char*>(t2),
                                 nullptr, nullptr, nullptr);
  }
};

// Paragraphs of about 1 KB; every (kParagraphs / targets)th holds the word
// "target" and stands under a centred definition of its own.
std::vector<Bytes> TenMegabytes(int targets) {
  const int every = kParagraphs / targets;
  std::string filler;
  while (filler.size() < kParagraphBytes) filler += "plain words of a long paragraph ";
  std::vector<Bytes> records{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1)};
  for (int i = 0; i < kParagraphs; ++i) {
    records.push_back(testsupport::ParagraphRecord());
    const bool target = i % every == 0;
    uint16_t id = 1;
    if (target) {
      testsupport::ParagraphDefinition centred;
      centred.id = id = uint16_t(2 + i / every);
      centred.justification = 3;
      records.push_back(testsupport::PabDefinitionRecord(centred));
    }
    records.push_back(testsupport::PabReferenceRecord(id));
    records.push_back(testsupport::TextRecord(target ? filler + " target" : filler));
  }
  return records;
}

void Label(benchmark::State& state, int targets, const char* what) {
  state.SetItemsProcessed(int64_t(state.iterations()) * targets);
  const std::string size = std::string(what) == "links" ? "" : "10 MB, ";
  bench::Label(state, bench::kInMemory, size + std::to_string(targets) + " " + what);
}

void BM_ChangeParagraphInMemory(benchmark::State& state) {
  const int targets = int(state.range(0));
  LoadedItem e(TenMegabytes(targets));
  bool right = true;
  for (auto _ : state) {
    // Back and forth, so that every round changes every target.
    if (e.Run(kActionChangeParagraph, 0, 0, 0, right ? "Justify=Right" : "Justify=Center",
              right ? "Justify=Center" : "Justify=Right"))
      state.SkipWithError("ChangeParagraph failed");
    right = !right;
  }
  Label(state, targets, "targets");
}
BENCHMARK(BM_ChangeParagraphInMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReplaceTextInMemory(benchmark::State& state) {
  const int targets = int(state.range(0));
  LoadedItem e(TenMegabytes(targets));
  // The first replacement splits the runs; after it every round finds the
  // same number of matches in runs of the same shape.
  bench::Require(e.Run(kActionReplaceText, 6, 6, 1, "target", "target"));
  bool forth = true;
  for (auto _ : state) {
    if (e.Run(kActionReplaceText, 6, 6, 1, forth ? "tarjet" : "target", forth ? "target" : "tarjet"))
      state.SkipWithError("ReplaceText failed");
    forth = !forth;
  }
  Label(state, targets, "targets");
}
BENCHMARK(BM_ReplaceTextInMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Baseline: the no-op walk over the same item.
void BM_LocateWalkOfTenMegabytesInMemory(benchmark::State& state) {
  const int targets = int(state.range(0));
  LoadedItem e(TenMegabytes(targets));
  for (auto _ : state)
    if (e.Run(kActionLocate, 0, 0, 0, nullptr, nullptr)) state.SkipWithError("locate failed");
  Label(state, targets, "targets");
}
BENCHMARK(BM_LocateWalkOfTenMegabytesInMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Paragraphs each holding one URL link hotspot with its text.
std::vector<Bytes> Links(int links) {
  std::vector<Bytes> records{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1)};
  for (int i = 0; i < links; ++i) {
    records.push_back(testsupport::ParagraphRecord());
    records.push_back(testsupport::PabReferenceRecord(1));
    records.push_back(testsupport::TextRecord("see "));
    records.push_back(testsupport::BeginRecord(0xFFAD));
    testsupport::ByteWriter w;
    const std::string url = "http://example.com/" + std::to_string(i);
    w.U16(11).U32(0x1000).U16(uint16_t(url.size())).Text(url);
    records.push_back(testsupport::Record(0xFFAD, w.Take()));
    records.push_back(testsupport::TextRecord("link " + std::to_string(i)));
    records.push_back(testsupport::HotspotEndRecord());
    records.push_back(testsupport::EndRecord(174));
  }
  return records;
}

void BM_RemoveLinksInMemory(benchmark::State& state) {
  const int links = int(state.range(0));
  const std::vector<Bytes> records = Links(links);
  LoadedItem e(records);
  for (auto _ : state) {
    state.PauseTiming();
    e.Load(records);
    state.ResumeTiming();
    if (e.Run(kActionRemoveLinks, 0, 0, 0, nullptr, nullptr)) state.SkipWithError("RemoveLinks failed");
  }
  Label(state, links, "links");
}
BENCHMARK(BM_RemoveLinksInMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Baseline: the no-op walk over the same links.
void BM_LocateWalkOfLinksInMemory(benchmark::State& state) {
  const int links = int(state.range(0));
  LoadedItem e(Links(links));
  for (auto _ : state)
    if (e.Run(kActionLocate, 0, 0, 0, nullptr, nullptr)) state.SkipWithError("locate failed");
  Label(state, links, "links");
}
BENCHMARK(BM_LocateWalkOfLinksInMemory)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
