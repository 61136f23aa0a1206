// Table and graphic values. The SortByRow keys (code 11) of tables of 255,
// 2,550 and 25,500 rows beside the no-op walk (locate) of the same item; the
// row-sort array grows by one entry per row past 255, so the keys grow
// quadratically past that. The digest of a 10 MB image (code 78) beside the
// MD5 of the same bytes. All in memory: records loaded once, nothing read
// from or written to the store.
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
#include "richtext/engine/action_values.h"
#include "richtext/records/recordlist.h"
#include "richtext/model/rtbackend.h"
#include "session/md5.h"
#include "session/pool.h"
#include "tests/support/cd_records.h"

namespace {

using testsupport::ByteWriter;
using testsupport::Bytes;
using testsupport::HeaderForm;

// A second byte of 0xFF makes the signature two bytes wide, low byte first; otherwise the first
// byte alone is the signature. Bytes 0x99 0xFF give 0xFF99, and 0x85 0x0A give 0x85. The record
// must hold at least two bytes.
uint16_t SignatureOf(const Bytes& r) { return r[1] == 0xFF ? uint16_t(r[0] | (r[1] << 8)) : r[0]; }

// An item whose records are loaded in memory, and a chunk on it.
struct MemoryItem {
  // Declared before the item, so that it is still alive when the item, which was given its
  // address, is destroyed.
  RAZAviZiredod session;
  std::unique_ptr<KavelRTItem> item;
  KavelRTChunk* chunk = nullptr;

  MemoryItem(const std::vector<Bytes>& records, const char* definition)
      : item(std::make_unique<KavelRTItem>(&session)) {
    // No note stands behind this item, so it is marked connected by hand and its record list is
    // built below.
    item->IsConnected = 1;
    item->CacheRecords = 1;
    auto* list = static_cast<rtbody_info*>(TARNO_ALLOC(&session, sizeof(rtbody_info), 1));
    cdrecord_info* tail = nullptr;
    uint32_t number = 0;
    for (const Bytes& r : records) {
      const uint32_t length = uint32_t(r.size());
      // The last argument is the length rounded up to even: 7 becomes 8, and 8 stays 8.
      cdrecord_info* node = NewOwningRecordNode(r.data(), SignatureOf(r), length, length + (length & 1));
      node->record_number = ++number;
      // The first node has no predecessor and becomes the head of the list; each later one is
      // linked behind the tail.
      if (tail) LinkRecordNodeAfter(tail, node);
      else list->first_record = node;
      tail = node;
    }
    list->last_record = tail;
    // The list is attached before the chunk is defined, so the definition has records to resolve
    // against.
    item->Backend->records = list;
    chunk = new KavelRTChunk(&session, item.get());
    chunk->DefineChunk(nullptr, definition);
  }
  // The answer is cleared before each action, so nothing carries over from the previous pass.
  // Callers read the result from the member, which holds until the next Run.
  [[nodiscard]] plat::STATUS Run(uint16_t code, int32_t n1, int32_t n2, char* text2) {
    answer = ActionAnswer{};
    return ProcessRichTextAction(chunk, 0, nullptr, code, n1, n2, 0, 0, nullptr, text2, nullptr, nullptr, nullptr,
                                 &answer);
  }
  ActionAnswer answer;
};

std::vector<Bytes> TableRecords(int rows) {
  // The table's row count is given as 255 whatever the number of rows that follow; the larger
  // tables simply carry more cell records.
  std::vector<Bytes> records{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1),
                             testsupport::TextRecord("before"), testsupport::PreTableBeginRecord(255, 2),
                             testsupport::TableBeginRecord()};
  for (int r = 0; r < rows; ++r)
    for (uint8_t column = 0; column < 2; ++column) {
      testsupport::TableCell cell;
      // The row number keeps only its low byte: row 255 stays 255 and row 256 becomes 0. Tables
      // above 256 rows therefore repeat row numbers, while the 255-row table ends at 254.
      cell.row = uint8_t(r);
      cell.column = column;
      records.push_back(testsupport::TableCellRecord(cell));
      records.push_back(testsupport::PabReferenceRecord(1));
      // Numbers fall as rows advance, the same in both columns: with 255 rows the first row reads
      // "cell 255" and the last "cell 1".
      records.push_back(testsupport::TextRecord("cell " + std::to_string(rows - r)));
    }
  records.push_back(testsupport::TableEndRecord());
  return records;
}

// The sort keys and their baseline share this path and differ only in the action code, so setup
// and call overhead are alike in both.
void TableWalk(benchmark::State& state, uint16_t code) {
  const int rows = int(state.range(0));
  MemoryItem e(TableRecords(rows), "Table 1");
  char kind[] = "TEXT";
  for (auto _ : state) {
    if (e.Run(code, 0, 0, kind)) state.SkipWithError("action failed");
    benchmark::DoNotOptimize(e.chunk->Status);
  }
  // Counting rows makes growth visible: work linear in the rows keeps this rate steady, while
  // quadratic work makes it fall as the table grows.
  state.SetItemsProcessed(int64_t(state.iterations()) * rows);  // rows
  bench::Label(state, bench::kInMemory, std::to_string(rows) + " rows");
}

void BM_SortByRowKeysInMemory(benchmark::State& state) { TableWalk(state, kActionSortKeysByRow); }
BENCHMARK(BM_SortByRowKeysInMemory)->Arg(255)->Arg(2550)->Arg(25500)->Unit(benchmark::kMillisecond);

// Baseline: the no-op walk over the same tables.
void BM_TableLocateWalkInMemory(benchmark::State& state) { TableWalk(state, kActionLocate); }
BENCHMARK(BM_TableLocateWalkInMemory)->Arg(255)->Arg(2550)->Arg(25500)->Unit(benchmark::kMillisecond);

// Must stay below 65,536, because each segment record stores its size in 16 bits.
constexpr uint32_t kSegmentBytes = 64000;

// Filled on the first call and kept, so that call's size holds for the whole process. Both
// benchmarks ask for 10 MB and thus digest the same bytes.
const std::string& ImageBytes(int megabytes) {
  static std::string bytes;
  if (bytes.empty()) {
    bytes.resize(size_t(megabytes) * 1024 * 1024);
    // The seed must not be zero, since the shifts and XORs below would then yield zero for ever.
    // Being fixed, it gives the same image in every run.
    uint32_t x = 2463534242u;
    for (char& c : bytes) {
      x ^= x << 13, x ^= x >> 17, x ^= x << 5;
      c = char(x);
    }
  }
  return bytes;
}

std::vector<Bytes> ImageRecords(const std::string& image) {
  // Rounds up so that a partial last piece gets its own segment: 10,485,760 bytes make 163 full
  // segments and one of 53,760, 164 in all.
  const uint32_t segments = uint32_t((image.size() + kSegmentBytes - 1) / kSegmentBytes);
  ByteWriter graphic;
  graphic.Zeros(16).U16(0).U8(2).U8(0).U16(0);
  ByteWriter header;
  // The image size and segment count written here have to agree with the segment records appended
  // below.
  header.U16(2).U16(640).U16(480).U32(uint32_t(image.size())).U32(segments).Zeros(6);
  std::vector<Bytes> records{testsupport::PabDefinitionRecord({}), testsupport::PabReferenceRecord(1),
                             testsupport::TextRecord("before"), testsupport::Record(153, graphic.Take(), HeaderForm::Long),
                             testsupport::Record(125, header.Take(), HeaderForm::Long)};
  for (size_t at = 0; at < image.size(); at += kSegmentBytes) {
    // substr stops at the end of the image, so the last piece may be shorter.
    const std::string piece = image.substr(at, kSegmentBytes);
    ByteWriter segment;
    // The same length is written twice, as the piece is stored without padding.
    segment.U16(uint16_t(piece.size())).U16(uint16_t(piece.size())).Text(piece);
    records.push_back(testsupport::Record(124, segment.Take(), HeaderForm::Long));
  }
  records.push_back(testsupport::TextRecord("after"));
  return records;
}

void BM_GraphicMD5InMemory(benchmark::State& state) {
  const std::string& image = ImageBytes(int(state.range(0)));
  MemoryItem e(ImageRecords(image), "Graphic 1");
  for (auto _ : state) {
    // Each pass walks the loaded records again; building the image and the list happened before
    // the loop.
    if (e.Run(kActionGraphicMD5, 0, 0, nullptr)) state.SkipWithError("action failed");
    benchmark::DoNotOptimize(e.answer.first.text.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
  bench::Label(state, bench::kInMemory, std::to_string(state.range(0)) + " MB image");
}
BENCHMARK(BM_GraphicMD5InMemory)->Arg(10)->Unit(benchmark::kMillisecond);

// Baseline: MD5 of the same bytes.
void BM_ImageBytesMD5InMemory(benchmark::State& state) {
  const std::string& image = ImageBytes(int(state.range(0)));
  char digest[kMD5TextSize];
  for (auto _ : state) {
    MD5Context context;
    // A digest cannot be continued after MD5Final, so each pass starts a new context.
    bench::Require(MD5Init(&context));
    // Feeds the bytes in the same steps as the image's segments, 164 updates for 10 MB, so the
    // difference from the action is the record handling around the digest.
    for (size_t at = 0; at < image.size(); at += kSegmentBytes) {
      const size_t n = image.size() - at < kSegmentBytes ? image.size() - at : kSegmentBytes;
      bench::Require(MD5Update(&context, image.data() + at, uint32_t(n)));
    }
    bench::Require(MD5Final(&context, digest));
    benchmark::DoNotOptimize(digest[0]);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(image.size()));
  bench::Label(state, bench::kInMemory, std::to_string(state.range(0)) + " MB");
}
BENCHMARK(BM_ImageBytesMD5InMemory)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
