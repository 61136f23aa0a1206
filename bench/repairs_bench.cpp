// The repairs over items of 1 MB (100 graphics, 100 tables) and 10 MB (1,000
// graphics, 1,000 tables), in memory: FixupGraphics and the table structure
// repair (Fixup kind 0) beside the no-op walk (locate) of the same item, in
// the same run. The table repair looks for each cell's own table begin; a
// scan to the end of the item at every cell would grow with the square of
// the tables.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/records/recordlist.h"
#include "richtext/model/rtbackend.h"
#include "session/pool.h"
#include "tests/support/cd_records.h"

namespace {

using testsupport::Bytes;
using testsupport::HeaderForm;

constexpr size_t kBytesPerElement = 10 * 1024;  // a graphic and a table per 10 KB

uint16_t SignatureOf(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | (r[1] << 8)) : r[0]; }

struct LoadedItem {
  RAZAviZiredod session;
  std::unique_ptr<KavelRTItem> item;
  KavelRTChunk* chunk = nullptr;

  explicit LoadedItem(const std::vector<Bytes>& records) : item(std::make_unique<KavelRTItem>(&session)) {
    item->IsConnected = 1;
    item->CacheRecords = 1;
    item->Backend->structure_check_override = 1;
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
    chunk = new KavelRTChunk(&session, item.get());
    chunk->DefineChunk(nullptr, "Everything");
  }
  [[nodiscard]] plat::STATUS Run(uint16_t code, int32_t n1) {
    return ProcessRichTextAction(chunk, 0, nullptr, code, n1, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
};

Bytes Graphic() {
  testsupport::ByteWriter body;
  body.U16(96).U16(96).Zeros(12).U16(1).U8(2).U8(1).Zeros(2);
  return testsupport::Record(153, body.bytes(), HeaderForm::Long);
}

Bytes ImageHeader(uint32_t size) {
  testsupport::ByteWriter body;
  body.U16(1).U16(32).U16(32).U32(size).U32(1).Zeros(6);
  return testsupport::Record(125, body.bytes(), HeaderForm::Long);
}

Bytes Segment(uint32_t size) {
  testsupport::ByteWriter body;
  body.U16(uint16_t(size)).U16(uint16_t(size)).Zeros(size);
  return testsupport::Record(124, body.bytes(), HeaderForm::Long);
}

// `elements` graphics and as many 2 x 2 tables, each with paragraphs of text.
std::vector<Bytes> Body(int elements) {
  std::string words;
  while (words.size() < 1000) words += "plain words between the pictures ";
  std::vector<Bytes> records{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1)};
  const uint32_t image = uint32_t(kBytesPerElement - 3 * words.size());
  for (int i = 0; i < elements; ++i) {
    records.push_back(testsupport::ParagraphRecord());
    records.push_back(testsupport::TextRecord(words));
    records.push_back(Graphic());
    records.push_back(ImageHeader(image));
    records.push_back(Segment(image));
    records.push_back(testsupport::ParagraphRecord());
    records.push_back(testsupport::TableBeginRecord());
    for (uint8_t cell = 0; cell < 4; ++cell) {
      testsupport::TableCell c;
      c.row = cell / 2;
      c.column = cell % 2;
      records.push_back(testsupport::TableCellRecord(c));
      records.push_back(testsupport::TextRecord(words.substr(0, 250)));
    }
    records.push_back(testsupport::TableEndRecord());
  }
  return records;
}

void Measure(benchmark::State& state, uint16_t code, int32_t n1) {
  const int elements = int(state.range(0));
  LoadedItem item(Body(elements));
  for (auto _ : state) benchmark::DoNotOptimize(item.Run(code, n1));
  state.SetItemsProcessed(state.iterations() * elements);
  state.SetLabel("in memory, " + std::to_string(elements) + " graphics and tables");
}

void BM_RepairsNoOpWalk(benchmark::State& state) { Measure(state, kActionLocate, 0); }
void BM_FixupGraphics(benchmark::State& state) { Measure(state, kActionFixupGraphics, 0); }
void BM_FixupTables(benchmark::State& state) { Measure(state, kActionFixup, 0); }

BENCHMARK(BM_RepairsNoOpWalk)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FixupGraphics)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FixupTables)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
