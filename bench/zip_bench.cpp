// ZIP packages written in memory: many small entries and one large one,
// beside minizip with its default file functions writing the same entries
// to a file in the same run; the look-up of entries by relative path; and
// every entry of a package of real records read back (loaded, or extracted
// to a folder), beside minizip reading the same package in order.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include "RAZAviZiredod.h"
#include "bench/real_bodies.h"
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

// The i-th 600-byte piece of the fixture notes' records (1 MB of them).
std::vector<uint8_t> RecordPiece(int i) {
  const testsupport::Bytes& records = bench::RealBody(1).Records();
  const size_t size = 600, at = (size_t(i) * size) % (records.size() - size);
  return std::vector<uint8_t>(records.begin() + long(at), records.begin() + long(at + size));
}

// A package of `count` entries of 600 bytes of real records each, written
// once per count in memory and into a file for minizip's own file functions.
struct Package {
  std::vector<uint8_t> bytes;
  std::string path;
};

std::string FlatName(int i) { return "page" + std::to_string(i) + ".xhtml"; }

const Package& PackageOf(int count) {
  static std::map<int, Package> packages;
  auto found = packages.find(count);
  if (found != packages.end()) return found->second;
  RAZAviZiredod session;
  zipstorage storage(&session);
  storage.OpenZipForWriting(0, nullptr);
  for (int i = 0; i < count; ++i) {
    const std::vector<uint8_t> piece = RecordPiece(i);
    storage.AddDataToZip(FlatName(i).c_str(), piece.data(), uint32_t(piece.size()), 1, 1, 0);
  }
  storage.CloseZipWriter();
  Package package;
  package.bytes.assign(storage.buffer, storage.buffer + storage.length);
  package.path = plat::TempDirectory() + "tarno-bench-read-" + std::to_string(getpid()) + "-" +
                 std::to_string(count) + ".zip";
  std::FILE* file = std::fopen(package.path.c_str(), "wb");
  std::fwrite(package.bytes.data(), 1, package.bytes.size(), file);
  std::fclose(file);
  return packages.emplace(count, std::move(package)).first->second;
}

// A folder of its own for one benchmark's extracted files, ending with "/".
std::string ExtractFolder(const char* name) {
  const std::string folder = plat::TempDirectory() + "tarno-bench-" + name + "-" + std::to_string(getpid()) + "/";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// Opens the package in memory and lists its entries; false when it is no ZIP.
bool OpenPackage(zipstorage& storage, const Package& package) {
  if (storage.SetZipBuffer(package.bytes.data(), uint32_t(package.bytes.size())) != 0) return false;
  if (storage.OpenZipForReading() != 0) return false;
  storage.entries = storage.ReadZipDirectory();
  return storage.entries != nullptr;
}

// Every entry loaded by LoadZipEntry, in the order of the list.
void BM_ZipLoadEveryEntry(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const int count = int(state.range(0));
  const Package& package = PackageOf(count);
  RAZAviZiredod session;
  for (auto _ : state) {
    zipstorage storage(&session);
    if (!OpenPackage(storage, package)) return state.SkipWithError("the package did not open");
    int loaded = 0;
    for (zipentry* entry = storage.entries; entry; entry = entry->next) loaded += storage.LoadZipEntry(entry, 0) == 0;
    storage.CloseZipReader();
    if (loaded != count) return state.SkipWithError("an entry did not load");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
  bench::Label(state, bench::kInMemory, std::to_string(count) + " entries");
}
BENCHMARK(BM_ZipLoadEveryEntry)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Baseline: minizip with its default file functions reading every entry of
// the same package from its file, in order.
void BM_MinizipReadInOrder(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const int count = int(state.range(0));
  const Package& package = PackageOf(count);
  std::vector<uint8_t> data(4096);
  for (auto _ : state) {
    unzFile zip = unzOpen(package.path.c_str());
    int read = 0;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
      if (unzOpenCurrentFile(zip) != UNZ_OK) continue;
      read += unzReadCurrentFile(zip, data.data(), unsigned(data.size())) > 0;
      unzCloseCurrentFile(zip);
    }
    unzClose(zip);
    if (read != count) return state.SkipWithError("an entry was not read");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
  bench::Label(state, bench::kInMemory, std::to_string(count) + " entries, baseline: minizip reading a file in order");
}
BENCHMARK(BM_MinizipReadInOrder)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Every entry written under a folder by ExtractZipToFolder.
void BM_ZipExtractToFolder(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const int count = int(state.range(0));
  const Package& package = PackageOf(count);
  const std::string folder = ExtractFolder("extract");
  RAZAviZiredod session;
  for (auto _ : state) {
    zipstorage storage(&session);
    if (!OpenPackage(storage, package)) return state.SkipWithError("the package did not open");
    if (storage.ExtractZipToFolder(0, folder.c_str()) != 0) return state.SkipWithError("extraction failed");
    storage.CloseZipReader();
  }
  std::filesystem::remove_all(folder);
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
  bench::Label(state, bench::kInMemory, std::to_string(count) + " entries, from memory into files");
}
BENCHMARK(BM_ZipExtractToFolder)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Baseline: minizip reading the same package in order and writing each
// entry into a file of the folder, as extraction does.
void BM_MinizipExtractInOrder(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const int count = int(state.range(0));
  const Package& package = PackageOf(count);
  const std::string folder = ExtractFolder("minizip-extract");
  std::vector<uint8_t> data(4096);
  for (auto _ : state) {
    unzFile zip = unzOpen(package.path.c_str());
    int written = 0;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
      char name[256];
      unz_file_info info;
      if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) continue;
      if (unzOpenCurrentFile(zip) != UNZ_OK) continue;
      const int read = unzReadCurrentFile(zip, data.data(), unsigned(data.size()));
      unzCloseCurrentFile(zip);
      std::FILE* out = std::fopen((folder + name).c_str(), "wb");
      if (!out) continue;
      written += read > 0 && std::fwrite(data.data(), 1, size_t(read), out) == size_t(read);
      std::fclose(out);
    }
    unzClose(zip);
    if (written != count) return state.SkipWithError("an entry was not written");
  }
  std::filesystem::remove_all(folder);
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
  bench::Label(state, bench::kInMemory, std::to_string(count) + " entries, baseline: minizip reading a file in order into files");
}
BENCHMARK(BM_MinizipExtractInOrder)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
