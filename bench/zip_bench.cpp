// ZIP packages written in memory: many small entries and one large one,
// beside minizip with its default file functions writing the same entries
// to a file in the same run; and the look-up of entries by relative path.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <minizip/zip.h>

#include "RAZAviZiredod.h"
#include "platform/environment.h"
#include "zip/zip.h"

namespace {

constexpr uint32_t kChunk = 65341;  // the chunk of disk files

// Text that deflates as pages do: phrases with a running number.
std::vector<uint8_t> PageBytes(size_t size, uint32_t seed) {
  std::vector<uint8_t> bytes;
  bytes.reserve(size);
  for (uint32_t n = seed; bytes.size() < size; ++n) {
    const std::string phrase = "<p class=\"body\">paragraph " + std::to_string(n * 2654435761u) + "</p>\n";
    for (char c : phrase) {
      if (bytes.size() == size) break;
      bytes.push_back(uint8_t(c));
    }
  }
  return bytes;
}

std::string EntryName(int i) { return "OEBPS/part" + std::to_string(i / 100) + "/page" + std::to_string(i) + ".xhtml"; }

std::string TemporaryZip() { return plat::TempDirectory() + "tarno-bench-" + std::to_string(getpid()) + ".zip"; }

// Small entries of about 600 bytes each.
void BM_ZipMemorySmallEntries(benchmark::State& state) {
  const int count = int(state.range(0));
  const std::vector<uint8_t> page = PageBytes(600, 7);
  RAZAviZiredod session;
  for (auto _ : state) {
    zipstorage storage(&session);
    storage.OpenZipForWriting(0, nullptr);
    for (int i = 0; i < count; ++i)
      storage.AddDataToZip(EntryName(i).c_str(), page.data(), uint32_t(page.size()), 1, 1, 0);
    storage.CloseZipWriter();
    benchmark::DoNotOptimize(storage.length);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
  state.SetLabel("in memory");
}
BENCHMARK(BM_ZipMemorySmallEntries)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_MinizipFileSmallEntries(benchmark::State& state) {
  const int count = int(state.range(0));
  const std::vector<uint8_t> page = PageBytes(600, 7);
  const std::string path = TemporaryZip();
  for (auto _ : state) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info{};
    for (int i = 0; i < count; ++i) {
      zipOpenNewFileInZip(zip, EntryName(i).c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION);
      zipWriteInFileInZip(zip, page.data(), unsigned(page.size()));
      zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
  }
  std::remove(path.c_str());
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
  state.SetLabel("baseline: minizip writing a temporary file");
}
BENCHMARK(BM_MinizipFileSmallEntries)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One entry of 5 or 50 MB, in chunks as disk files are added.
void BM_ZipMemoryLargeEntry(benchmark::State& state) {
  const std::vector<uint8_t> data = PageBytes(size_t(state.range(0)) << 20, 3);
  RAZAviZiredod session;
  for (auto _ : state) {
    zipstorage storage(&session);
    storage.OpenZipForWriting(0, nullptr);
    for (size_t at = 0; at < data.size(); at += kChunk) {
      const uint32_t count = uint32_t(std::min<size_t>(kChunk, data.size() - at));
      storage.AddDataToZip("book.html", data.data() + at, count, at == 0, at + count == data.size(), 0);
    }
    storage.CloseZipWriter();
    benchmark::DoNotOptimize(storage.length);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
  state.SetLabel("in memory");
}
BENCHMARK(BM_ZipMemoryLargeEntry)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

void BM_MinizipFileLargeEntry(benchmark::State& state) {
  const std::vector<uint8_t> data = PageBytes(size_t(state.range(0)) << 20, 3);
  const std::string path = TemporaryZip();
  for (auto _ : state) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    zip_fileinfo info{};
    zipOpenNewFileInZip(zip, "book.html", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                        Z_DEFAULT_COMPRESSION);
    for (size_t at = 0; at < data.size(); at += kChunk)
      zipWriteInFileInZip(zip, data.data() + at, unsigned(std::min<size_t>(kChunk, data.size() - at)));
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);
  }
  std::remove(path.c_str());
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(data.size()));
  state.SetLabel("baseline: minizip writing a temporary file");
}
BENCHMARK(BM_MinizipFileLargeEntry)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond);

// Looking up entries by the paths HTML gives: a path per entry, each with
// "../" in front, against a list of 1,000 or 10,000 entries.
void BM_FindZipEntry(benchmark::State& state) {
  const int count = int(state.range(0));
  RAZAviZiredod session;
  zipstorage storage(&session);
  for (int i = 0; i < count; ++i) storage.RegisterZipEntry(EntryName(i).c_str(), nullptr, 0);
  std::vector<std::string> paths;
  for (int i = 0; i < 100; ++i) paths.push_back("..\\" + EntryName(i * count / 100));
  int64_t found = 0;
  for (auto _ : state) {
    for (const std::string& path : paths) {
      std::string copy = path;
      found += storage.FindZipEntry(copy.data()) != nullptr;
    }
  }
  if (found != int64_t(state.iterations()) * 100) state.SkipWithError("an entry was not found");
  state.SetItemsProcessed(int64_t(state.iterations()) * 100);
  state.SetLabel("in memory");
}
BENCHMARK(BM_FindZipEntry)->Arg(1000)->Arg(10000);

}  // namespace
