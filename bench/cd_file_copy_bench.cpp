// A CD-record file of real records (the fixture bodies repeated to 1 and
// 10 MB) appended into a loaded item through the insert action, beside a
// plain walk that reads the same file's records, in the same run; and the
// walk alone, beside reading the same file into memory.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "platform/composite.h"
#include "richtext/engine/engine.h"
#include "session/session.h"
#include "tests/support/temp_dir.h"

namespace {

// The records written once per size as a CD-record file.
const std::string& RealCDFile(size_t megabytes) {
  // Static, so the folder and the paths in it last until the process ends and each size is written
  // once, by whichever benchmark asks first. The callers ask for the path before their timed
  // loops, so the writing is not measured.
  static testsupport::TempDataDir folder("cd-file-bench");
  static std::string paths[16];
  // The slot is the size modulo 16: sizes 1 and 10 take slots 1 and 10, while 17 would share slot
  // 1 and be given the 1 MB file. Sizes used here must therefore differ modulo 16.
  std::string& path = paths[megabytes % 16];
  // A non-empty path marks a size already written. The reference points into a static array, so it
  // stays valid for callers that hold it through a run.
  if (!path.empty()) return path;
  path = folder.File("body" + std::to_string(megabytes) + ".cd");
  const testsupport::Bytes value = bench::RealBody(megabytes).ItemValue();
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(value.data(), 1, value.size(), file);
  std::fclose(file);
  return path;
}

void BM_CopyCDRecordFile(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const std::string& path = RealCDFile(megabytes);
  bench::LoadedBody loaded(bench::StoredRealBody(1));
  if (!loaded.ok()) return state.SkipWithError("the body did not load");
  for (auto _ : state) {
    // Taken anew in each pass, because the previous chunk was deleted and the body reloaded under
    // it. Making the chunk and the two strings below counts in the measured time.
    KavelRTChunk* chunk = loaded.Chunk("Everything");
    // The action takes its texts as writable char pointers, so it is lent a copy of the path and
    // the cached one stays untouched.
    std::string text1 = path, text2;
    loaded.session()->Globals->PABID = 3;
    const plat::STATUS status = ProcessRichTextAction(chunk, loaded.item()->Handle, "Body", kActionAppendImportFile,
                                                      0, 0, 0, 0, text1.data(), text2.data(), nullptr, nullptr,
                                                      nullptr);
    // Untimed, the chunk is deleted first and the 1 MB body then loaded again. Without the reload
    // each pass would append to a body already holding the files of the passes before it.
    state.PauseTiming();
    delete chunk;
    loaded.Reload();
    state.ResumeTiming();
    // Checked after the clean-up, so a failed copy still frees its chunk.
    if (status) return state.SkipWithError("the copy failed");
  }
  // The rate counts the appended records, not the 1 MB target. The four benchmarks of this file
  // use the same byte count per size, so their rates compare directly.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench::RealBody(megabytes).Records().size()));
  bench::Label(state, bench::kInMemory, std::to_string(megabytes) + " MB file into a 1 MB item");
}
BENCHMARK(BM_CopyCDRecordFile)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// The context is the vector passed to CompositeEnumerateFile. Pointer and length are given
// together, so zero bytes inside a record are kept.
[[nodiscard]] plat::STATUS KeepRecord(void* context, const char* record, uint16_t, uint32_t length) {
  auto* records = static_cast<std::vector<std::string>*>(context);
  records->emplace_back(record, length);
  return 0;
}

// Baseline: the same file's records read and each copied once.
void BM_ReadCDRecordFileBaseline(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const std::string& path = RealCDFile(megabytes);
  for (auto _ : state) {
    // Made inside the loop, so growing the vector and freeing its strings are part of each pass.
    std::vector<std::string> records;
    if (plat::CompositeEnumerateFile(path.c_str(), KeepRecord, &records)) return state.SkipWithError("read failed");
    benchmark::DoNotOptimize(records.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench::RealBody(megabytes).Records().size()));
  bench::Label(state, bench::kInMemory, std::to_string(megabytes) + " MB, baseline");
}
BENCHMARK(BM_ReadCDRecordFileBaseline)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

[[nodiscard]] plat::STATUS CountRecord(void* context, const char*, uint16_t, uint32_t) {
  ++*static_cast<size_t*>(context);
  return 0;
}

// The file read and walked record by record, nothing kept.
void BM_EnumerateCDRecordFile(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const std::string& path = RealCDFile(megabytes);
  size_t records = 0;
  for (auto _ : state) {
    // Reset per pass: the label then reports the records of one walk, not the sum over the
    // iterations.
    records = 0;
    if (plat::CompositeEnumerateFile(path.c_str(), CountRecord, &records)) return state.SkipWithError("read failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench::RealBody(megabytes).Records().size()));
  bench::Label(state, bench::kInMemory, std::to_string(megabytes) + " MB, " + std::to_string(records) + " records");
}
BENCHMARK(BM_EnumerateCDRecordFile)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// Baseline: the same file read whole into a buffer of its size.
void BM_ReadCDRecordFileWhole(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const size_t megabytes = size_t(state.range(0));
  const std::string& path = RealCDFile(megabytes);
  for (auto _ : state) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return state.SkipWithError("open failed");
    std::fseek(file, 0, SEEK_END);
    // The position at the end of a file opened in binary mode is its size in bytes. The vector
    // zero-fills that many bytes before the read, and this counts in the baseline's time too.
    std::vector<char> data(size_t(std::ftell(file)));
    std::fseek(file, 0, SEEK_SET);
    const size_t read = std::fread(data.data(), 1, data.size(), file);
    std::fclose(file);
    if (read != data.size()) return state.SkipWithError("short read");
    benchmark::DoNotOptimize(data.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench::RealBody(megabytes).Records().size()));
  bench::Label(state, bench::kInMemory, std::to_string(megabytes) + " MB, baseline");
}
BENCHMARK(BM_ReadCDRecordFileWhole)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
