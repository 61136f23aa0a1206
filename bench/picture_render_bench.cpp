// Pictures in rendering, in one run: GenerateHTML of real rich text (the
// fixture bodies repeated to 1 and 10 MB) with its pictures as data URIs and
// written to files (DISK), beside EncodeImageBase64 of the same pictures'
// image bytes alone; and WriteAttachmentBase64 of a 64 MB compressed
// attachment beside EncodeBase64 of its bytes held in memory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "copy/copy.h"
#include "format/record_signatures.h"
#include "platform/attach.h"
#include "platform/item.h"
#include "platform/object.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "session/session.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace {

// Times how pictures and attachments are turned into base64 or files, each beside a plainer
// baseline. Generate renders a stored body with the given options and serves both picture
// benchmarks, which differ only in those options; BM_EncodeImageBase64OfBody then encodes just the
// pictures of the same body. The attachment pair encodes the same 64 MB, once through a note and
// its stored object and once straight from memory, both into a temporary file.
void Generate(benchmark::State& state, const std::string& options, const char* detail) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const bench::StoredBody& body = bench::StoredRealBody(megabytes);
  bench::LoadedBody loaded(body);
  if (!loaded.ok()) return state.SkipWithError("the body did not load");
  KavelRTChunk* chunk = loaded.Chunk("Everything");
  long output = 0;
  for (auto _ : state) {
    output = bench::GenerateHTMLToTemporaryFile(loaded, chunk, "HTML", options);
    state.PauseTiming();
    // A run can leave the item without its records. They are loaded again while the timer is
    // paused, so the next run has input and the loading is not counted.
    if (!loaded.item()->Backend->records) loaded.Reload();
    state.ResumeTiming();
  }
  // The rate is based on the size of the records, not of the output, so both ways of handling
  // pictures can be compared for one body.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.bytes));
  // The size and the status are those of the last run, not sums over the runs.
  state.counters["output_bytes"] = double(output);
  state.counters["status"] = chunk->Status;
  bench::Label(state, bench::kReadsStore, std::to_string(megabytes) + " MB, " + detail);
}

// Made on the first call and kept until the process ends, so both rendering benchmarks name the
// same folder.
const std::string& ImageFolder() {
  static testsupport::TempDataDir* dir = new testsupport::TempDataDir("picture-bench");
  static const std::string folder = dir->path() + "/img";
  return folder;
}

void BM_GenerateHTMLDataImages(benchmark::State& state) {
  Generate(state, "DataImages=99999999 ImageDirectory='" + ImageFolder() + "'",
           "pictures as data URIs, output to a file");
}
BENCHMARK(BM_GenerateHTMLDataImages)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_GenerateHTMLDiskImages(benchmark::State& state) {
  Generate(state, "ImageHandling=DISK ImageDirectory='" + ImageFolder() + "'",
           "pictures written to files, output to a file");
}
BENCHMARK(BM_GenerateHTMLDiskImages)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Baseline: the base64 of every picture's image bytes of the same body.
void BM_EncodeImageBase64OfBody(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const bench::StoredBody& body = bench::StoredRealBody(megabytes);
  bench::LoadedBody loaded(body);
  if (!loaded.ok()) return state.SkipWithError("the body did not load");
  // The picture headers are collected before the timed loop, which leaves the walk through the
  // record list out of the result.
  std::vector<cdrecord_info*> headers;
  uint32_t longest = 0;
  for (cdrecord_info* r = loaded.item()->Backend->records->first_record; r; r = r->next) {
    if (r->record_type != kSigImageHeader) continue;
    headers.push_back(r);
    // One buffer serves all pictures, so it is sized for the longest encoding among them. Without
    // pictures longest stays 0 and the buffer still has one byte.
    longest = std::max(longest, GetImageRecordEncodedLength(r, 0, 0));
  }
  std::vector<char> text(longest + 1);
  // Adds up over all runs and pictures; it is used only to keep the encoding from being optimized
  // away.
  uint64_t written = 0;
  for (auto _ : state) {
    for (cdrecord_info* header : headers)
      written += EncodeImageBase64(loaded.session(), text.data(), header, nullptr, 0, 0, nullptr);
  }
  benchmark::DoNotOptimize(written);
  // Uses the size of the whole body although only pictures are encoded, so the rate has the same
  // base as the rendering benchmarks and is not the encoder's own speed.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(body.bytes));
  state.counters["pictures"] = double(headers.size());
  bench::Label(state, bench::kInMemory, std::to_string(megabytes) + " MB, baseline: image bytes alone");
}
BENCHMARK(BM_EncodeImageBase64OfBody)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

constexpr uint32_t kAttachmentBytes = 64u << 20;

// Gives the same bytes on every call, so both attachment benchmarks encode equal data. The product
// wraps at 32 bits and its top byte is kept: i = 1 gives 158, and i = 2 wraps to 1013904226 and
// gives 60.
std::vector<uint8_t> AttachmentBytes() {
  std::vector<uint8_t> bytes(kAttachmentBytes);
  for (uint32_t i = 0; i < kAttachmentBytes; ++i) bytes[i] = uint8_t(i * 2654435761u >> 24);
  return bytes;
}

void BM_WriteAttachmentBase64Compressed(benchmark::State& state) {
  // Locals are destroyed in reverse order, so the note goes before its database and the folder
  // goes last. Keep this order of declarations.
  testsupport::TempDataDir dir("attachment-bench");
  RAZAviZiredod session;
  testsupport::TestDatabase db("bench.nsf");
  const plat::NOTEID id = db.AddNote({});
  testsupport::OpenNote note(db.handle(), id);
  const std::vector<uint8_t> bytes = AttachmentBytes();
  // Marked compressed; the stand-in store keeps no compressed form, so its
  // stored size equals its file size and the writer reads it back through a
  // temporary file in blocks of 512 lines, as it repairs such attachments.
  const uint32_t stored = kAttachmentBytes;
  uint32_t object_id = 0;
  // The write needs the id that the allocation fills in, and runs only if the allocation returned
  // 0.
  if (plat::ObjectAllocate(db.handle(), stored, 1, 0, &object_id) ||
      plat::ObjectWrite(db.handle(), object_id, 0, bytes.data(), stored))
    return state.SkipWithError("the attachment could not be stored");
  plat::FILEOBJECT descriptor{};
  // Ties the file item to the object that holds the bytes.
  descriptor.Header.RRV = object_id;
  // Must match the length of the name appended below: "data.bin" has 8 characters.
  descriptor.FileNameLength = 8;
  descriptor.CompressionType = 1;
  descriptor.FileSize = kAttachmentBytes;
  // The item's value is the descriptor's raw bytes followed directly by the file name, without a
  // terminating zero.
  std::string value(reinterpret_cast<const char*>(&descriptor), sizeof descriptor);
  value += "data.bin";
  // The item is added to the open note, and the same handle is passed to the writer below, so the
  // note is not saved first.
  if (plat::ItemAppend(note.handle(), 7, "$FILE", 5, plat::TYPE_OBJECT, value.data(), uint32_t(value.size())))
    return state.SkipWithError("the attachment could not be stored");
  long output = 0;
  for (auto _ : state) {
    // A new file for each run makes ftell report the length of that run alone. Opening and closing
    // it is timed here and in the baseline alike.
    std::FILE* file = std::tmpfile();
    WriteAttachmentBase64(&session, note.handle(), nullptr, "data.bin", nullptr, file, 1);
    output = std::ftell(file);
    std::fclose(file);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kAttachmentBytes);
  state.counters["output_bytes"] = double(output);
  bench::Label(state, bench::kReadsStore, "64 MB compressed attachment (stored size = file size: read through a temporary file), base64 to a file");
}
BENCHMARK(BM_WriteAttachmentBase64Compressed)->Unit(benchmark::kMillisecond);

void BM_EncodeBase64OfAttachmentBytes(benchmark::State& state) {
  const std::vector<uint8_t> bytes = AttachmentBytes();
  long output = 0;
  for (auto _ : state) {
    std::FILE* file = std::tmpfile();
    // With no text buffer and a file given, the output goes to the file. The 67108864 bytes become
    // 89478488 base64 characters, before any line breaks.
    EncodeBase64(nullptr, nullptr, bytes.data(), kAttachmentBytes, file, 1, 1);
    output = std::ftell(file);
    std::fclose(file);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kAttachmentBytes);
  state.counters["output_bytes"] = double(output);
  bench::Label(state, bench::kInMemory, "64 MB in memory, baseline: base64 to a file");
}
BENCHMARK(BM_EncodeBase64OfAttachmentBytes)->Unit(benchmark::kMillisecond);

}  // namespace
