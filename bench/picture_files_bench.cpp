// Pictures through the graphic inserter and back: a real picture of the
// fixture notes, extended with its own bytes to 2 and 20 MB, appended from
// its file as image records, and those records written back to a file;
// beside a plain read and write of the same file, in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
#include "copy/copy.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "richtext/model/rtbackend.h"
#include "tests/support/fixtures.h"
#include "tests/support/temp_dir.h"
#include "richtext/model/action_context.h"

namespace {

// The image type of a picture's bytes by their signature: 1 GIF, 2 JPEG, 3 PNG, else 0.
int32_t KindOf(const std::vector<uint8_t>& data) {
  if (data.size() < 8) return 0;
  if (data[0] == 'G' && data[1] == 'I' && data[2] == 'F') return 1;
  if (data[0] == 0xFF && data[1] == 0xD8) return 2;
  if (data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G') return 3;
  return 0;
}
bool IsPicture(const std::vector<uint8_t>& data) { return KindOf(data) != 0; }

// The bytes of the first picture stored in the fixture notes whose bytes
// are a GIF, JPEG or PNG (the fixtures' "JPEG" headers hold PNG data);
// empty without one.
std::vector<uint8_t> FixturePicture() {
  for (const testsupport::FixtureComposite& value : testsupport::FixtureComposites(testsupport::FixtureNotes())) {
    const auto& r = value.records;
    std::vector<uint8_t> data;
    for (const auto& [offset, length] : testsupport::RecordSpans(r)) {
      const uint8_t* record = r.data() + offset;
      if (record[0] == kSigImageHeader && record[1] == 0) {
        if (IsPicture(data)) return data;
        data.clear();
      } else if (record[0] == kSigImageSegment && record[1] == 0 && length >= image_segment::kHead) {
        const uint16_t size = ReadWord(record + image_segment::kDataSize);
        if (size <= length - image_segment::kHead) data.insert(data.end(), record + 10, record + 10 + size);
      }
    }
    if (IsPicture(data)) return data;
  }
  return {};
}

// The picture file of `megabytes` MB, written once per size.
const std::string& PictureFile(size_t megabytes) {
  static testsupport::TempDataDir folder("picture-bench");
  static std::string paths[32];
  std::string& path = paths[megabytes % 32];
  if (!path.empty()) return path;
  const std::vector<uint8_t> jpeg = FixturePicture();
  if (jpeg.empty()) return path;
  std::vector<uint8_t> bytes;
  while (bytes.size() < megabytes << 20) bytes.insert(bytes.end(), jpeg.begin(), jpeg.end());
  bytes.resize(megabytes << 20);
  path = folder.File("picture" + std::to_string(megabytes) + ".img");
  std::FILE* file = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return path;
}

std::string OutputPath() {
  static testsupport::TempDataDir folder("picture-bench-out");
  return folder.File("out.jpg");
}

// An action context writing into the output list of a loaded item.
struct Writing {
  bench::LoadedBody body{bench::StoredRealBody(1)};
  std::unique_ptr<rtaction_info> context = std::make_unique<rtaction_info>();

  bool Start() {
    ReleaseRecordList(body.session(), body.item()->Backend->OutputRecords);
    *context = rtaction_info{};
    context->session = body.session();
    return InitRecordWriter(&context->writer, body.session(), body.item()) == 0;
  }
  [[nodiscard]] plat::STATUS Append(const std::string& path) {
    return AppendGraphicFromFile(path.c_str(), KindOf(FixturePicture()), context.get(), 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr);
  }
  cdrecord_info* First() const { return body.item()->Backend->OutputRecords->first_record; }
  ~Writing() { ReleaseRecordList(body.session(), body.item()->Backend->OutputRecords); }
};

bool Ready(benchmark::State& state, const std::string& path) {
  if (!bench::HaveFixtures(state)) return false;
  if (path.empty()) {
    state.SkipWithError("the fixture notes hold no picture");
    return false;
  }
  return true;
}

void BM_AppendGraphicFromFile(benchmark::State& state) {
  const size_t megabytes = size_t(state.range(0));
  const std::string& path = PictureFile(megabytes);
  if (!Ready(state, path)) return;
  Writing w;
  if (!w.body.ok()) return state.SkipWithError("the body did not load");
  for (auto _ : state) {
    if (!w.Start()) return state.SkipWithError("no writer");
    if (plat::STATUS status = w.Append(path))
      return state.SkipWithError(("the picture was not written: " + std::to_string(status)).c_str());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(megabytes << 20));
  bench::Label(state, bench::kInMemory, std::to_string(megabytes) + " MB picture file into image records");
}
BENCHMARK(BM_AppendGraphicFromFile)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_WriteGraphicToFile(benchmark::State& state) {
  const size_t megabytes = size_t(state.range(0));
  const std::string& path = PictureFile(megabytes);
  if (!Ready(state, path)) return;
  Writing w;
  if (!w.body.ok() || !w.Start() || w.Append(path)) return state.SkipWithError("the picture was not written");
  const std::string out = OutputPath();
  for (auto _ : state) {
    if (WriteGraphicToFile(w.body.item(), out.c_str(), w.First())) return state.SkipWithError("no file written");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(megabytes << 20));
  bench::Label(state, bench::kInMemory, std::to_string(megabytes) + " MB of image records into a file");
}
BENCHMARK(BM_WriteGraphicToFile)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);

// Baseline: the same file read whole and written again with stdio.
void BM_PlainReadAndWrite(benchmark::State& state) {
  const size_t megabytes = size_t(state.range(0));
  const std::string& path = PictureFile(megabytes);
  if (!Ready(state, path)) return;
  const std::string out = OutputPath();
  std::vector<char> bytes(megabytes << 20);
  for (auto _ : state) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
    std::fclose(in);
    std::FILE* file = std::fopen(out.c_str(), "wb");
    std::fwrite(bytes.data(), 1, got, file);
    std::fclose(file);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(megabytes << 20));
  bench::Label(state, bench::kInMemory, std::to_string(megabytes) + " MB read and written with stdio");
}
BENCHMARK(BM_PlainReadAndWrite)->Arg(2)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
