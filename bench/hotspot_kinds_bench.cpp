// Hotspots, links and attachments in rendering, in one run: GenerateHTML of
// real rich text (the fixture bodies repeated to 1 and 10 MB) beside its
// plain-text rendering; computed-text hotspots and Notes links beside as
// many plain text runs (1,000 and 10,000 of each); and a 64 MB attachment
// extracted in DISK mode beside copying the same file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "platform/attach.h"
#include "platform/formula.h"
#include "platform/memory.h"
#include "render/render_parts.h"
#include "richtext/model/rtbackend.h"
#include "tests/support/cd_records.h"
#include "tests/support/cd_stream.h"
#include "tests/support/render_harness.h"
#include "tests/support/temp_dir.h"

namespace {

using testsupport::ByteWriter;
using testsupport::Bytes;
using testsupport::Record;

// Both flavours go through this same path over the same stored body, so the difference between
// their times is that of the flavour alone. The body is loaded before the loop, and a pass covers
// the rendering and the writing of the temporary file.
void Generate(benchmark::State& state, const char* flavour, const char* detail) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const bench::StoredBody& body = bench::StoredRealBody(megabytes);
  bench::LoadedBody loaded(body);
  if (!loaded.ok()) return state.SkipWithError("the body did not load");
  KavelRTChunk* chunk = loaded.Chunk("Everything");
  long output = 0;
  for (auto _ : state) {
    output = bench::GenerateHTMLToTemporaryFile(loaded, chunk, flavour);
    state.PauseTiming();
    // A pass may leave the item without its records; they are then loaded again outside the
    // measured time, so that the next pass has a body to render.
    if (!loaded.item()->Backend->records) loaded.Reload();
    state.ResumeTiming();
  }
  // The rate is reckoned on the stored input and not on the output, which differs between HTML and
  // plain text and would make the two rates incomparable.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.bytes));
  state.counters["output_bytes"] = double(output);
  bench::Label(state, bench::kReadsStore, std::to_string(megabytes) + " MB, " + detail);
}

void BM_GenerateHTMLRealBodies(benchmark::State& state) { Generate(state, "HTML", "HTML to a file"); }
BENCHMARK(BM_GenerateHTMLRealBodies)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Baseline: the same bodies as plain text.
void BM_GeneratePlainTextRealBodies(benchmark::State& state) { Generate(state, "Plain Text", "plain text to a file"); }
BENCHMARK(BM_GeneratePlainTextRealBodies)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

Bytes Text(const std::string& text) { return testsupport::TextRecord(text); }

// The formula follows eight bytes of fixed fields, the last of which is its length: a formula of
// 20 bytes makes a body of 28. The length field has 16 bits, so the formula must stay below 65,536
// bytes.
Bytes ComputedText(const std::string& compiled) {
  ByteWriter body;
  body.U16(1).U32(0x40010).U16(uint16_t(compiled.size())).Text(compiled);
  return Record(0xFFA9, body.bytes());
}

// `n` is the seventh of the ten numbers and the only one that varies, so the links of a run all
// differ. The first zero byte ends the comment text.
Bytes DocLink(uint32_t n) {
  ByteWriter body;
  body.U32(1).U32(2).U32(3).U32(4).U32(5).U32(6).U32(n).U32(8).U32(9).U32(10);
  body.Text("comment").U8(0).U8(0).U8(0);
  return Record(0xFF92, body.bytes());
}

// Gives an empty string when the formula does not compile.
std::string Compiled(const char* formula) {
  plat::DHANDLE handle = 0;
  uint32_t length = 0;
  if (plat::FormulaCompile(formula, uint32_t(std::strlen(formula)), &handle, &length)) return {};
  // The bytes are copied with their length, as compiled code may hold zeros, and before the
  // unlock, after which the pointer must not be used.
  const auto* bytes = static_cast<const char*>(plat::MemLock(handle));
  std::string compiled(bytes, length);
  plat::MemUnlock(handle);
  plat::MemFree(handle);
  return compiled;
}

enum class element { kText, kComputed, kLink };

// Global because CountBlock is a plain function that has nowhere else to keep a total; RenderMany
// clears it before each rendering.
long g_handed_over = 0;
uint16_t CountBlock(void*, char*, uint16_t length) {
  g_handed_over += length;
  return 0;
}

// Builds one list of `count` elements of a single kind before the timing starts, then renders that
// same list on each pass.
void RenderMany(benchmark::State& state, element kind, const char* detail) {
  const int count = int(state.range(0));
  const std::string compiled = Compiled("\"computed\"");
  testsupport::CdStream stream;
  for (int i = 0; i < count; ++i) {
    if (kind == element::kComputed) {
      // A computed text takes three records: the hotspot, the text inside it and the record 170
      // that ends it. A run of 1,000 hotspots is thus 3,000 records, against 1,000 for links or
      // text runs.
      stream.Add(ComputedText(compiled));
      stream.Add(Text("placeholder"));
      stream.Add(Record(170, {}));
    } else if (kind == element::kLink) {
      stream.Add(DocLink(uint32_t(i)));
    } else {
      stream.Add(Text("a text run"));
    }
  }
  // Declared before the chunk, which is built on its session and item, so that it is destroyed
  // after it.
  testsupport::RenderHarness h;
  h.SetRecords(stream);
  // The blocks go to the chunk's ActOnText handler, so that the whole run is
  // rendered whatever the main buffer holds.
  KavelRTChunk chunk(&h.session(), &h.item());
  chunk.SetActOnText(CountBlock);
  long output = 0;
  for (auto _ : state) {
    render_info* c = h.Prepare({"HTML", "OutputToEvent=Yes OutputAllToEvent=Yes"});
    // Prepare hands back the context for the coming rendering, so the chunk with its handler has
    // to be attached on each pass, between Prepare and Run.
    c->RenderedChunk = &chunk;
    g_handed_over = 0;
    const testsupport::RenderResult r = h.Run();
    if (r.status) return state.SkipWithError("the rendering failed");
    // What the handler received plus what the rendering returned directly, so no output is lost
    // from the count whichever way it went.
    output = g_handed_over + long(r.output.size());
  }
  // Counts elements and not records, so the rates compare one hotspot or link with one text run.
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
  state.counters["output_bytes"] = double(output);
  bench::Label(state, bench::kInMemory, std::to_string(count) + " " + detail);
}

void BM_RenderComputedTextHotspots(benchmark::State& state) {
  RenderMany(state, element::kComputed, "computed-text hotspots");
}
BENCHMARK(BM_RenderComputedTextHotspots)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_RenderDocumentLinks(benchmark::State& state) { RenderMany(state, element::kLink, "Notes links"); }
BENCHMARK(BM_RenderDocumentLinks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Baseline: as many plain text runs.
void BM_RenderTextRuns(benchmark::State& state) { RenderMany(state, element::kText, "text runs"); }
BENCHMARK(BM_RenderTextRuns)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

constexpr uint32_t kAttachmentBytes = 64u << 20;

std::vector<uint8_t> AttachmentBytes() {
  std::vector<uint8_t> bytes(kAttachmentBytes);
  // The product is taken first and wraps at 32 bits, then its top byte is kept: 0 gives 0x00, 1
  // gives 0x9E, 2 gives 0x3C. The content is varied yet the same on every call, so the extraction
  // and the plain copy handle identical bytes.
  for (uint32_t i = 0; i < kAttachmentBytes; ++i) bytes[i] = uint8_t(i * 2654435761u >> 24);
  return bytes;
}

void BM_ExtractAttachmentDisk(benchmark::State& state) {
  testsupport::TempDataDir dir("attachment-disk-bench");
  // Lies inside the temporary directory, so the extracted file is cleared away along with it.
  const std::string folder = dir.path() + "/files";
  ByteWriter hotspot;
  // The length is given because the text holds zeros: two names of 8 characters and a zero after
  // each make 18. Without it the string would end at the first zero, after 8.
  const std::string names("data.bin\0data.bin\0", 18);
  hotspot.U16(4).U32(0).U16(uint16_t(names.size())).Text(names);
  testsupport::CdStream stream;
  stream.Add(Record(0xFFA9, hotspot.bytes()));
  stream.Add(Text("icon"));
  stream.Add(Record(170, {}));
  testsupport::RenderHarness h;
  h.SetRecords(stream);
  const std::vector<uint8_t> bytes = AttachmentBytes();
  // The stored name has to be the one the hotspot record carries, as that is how the rendering can
  // find the attachment.
  if (plat::AttachBytes(h.item().Handle, bytes.data(), kAttachmentBytes, "data.bin", 0))
    return state.SkipWithError("the attachment could not be stored");
  uint16_t status = 0;
  for (auto _ : state) {
    h.Prepare({"HTML", "AttachmentHandling=DISK AttachmentDirectory='" + folder + "'"});
    status = h.Run().status;
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kAttachmentBytes);
  // A failed extraction does not stop the benchmark; the status of the last pass is shown beside
  // the time, and a time with a status other than 0 does not measure an extraction that succeeded.
  state.counters["status"] = status;
  bench::Label(state, bench::kWritesStore, "64 MB attachment extracted in DISK mode");
}
BENCHMARK(BM_ExtractAttachmentDisk)->Unit(benchmark::kMillisecond);

// Baseline: copying a file of the same size, as cp does.
void BM_CopyFileOfAttachmentSize(benchmark::State& state) {
  testsupport::TempDataDir dir("attachment-copy-bench");
  const std::string source = dir.path() + "/source.bin", target = dir.path() + "/target.bin";
  {
    // The inner block frees these 64 MB before the timed loop begins.
    const std::vector<uint8_t> bytes = AttachmentBytes();
    std::FILE* file = std::fopen(source.c_str(), "wb");
    if (!file) return state.SkipWithError("no source file");
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  for (auto _ : state) {
    // The target exists from the second pass on, and without the overwrite option copy_file would
    // throw there.
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kAttachmentBytes);
  bench::Label(state, bench::kWritesStore, "64 MB file copied (as cp)");
}
BENCHMARK(BM_CopyFileOfAttachmentSize)->Unit(benchmark::kMillisecond);

}  // namespace
