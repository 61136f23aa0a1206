// Runs a fuzz entry point over files, for the normal test run: the entry
// point named first on the command line, over every file named after it and
// every file of every folder named there, in name order, each once. Without
// a fuzzing engine; deterministic.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_dir.h"

// Every entry point of the program, under its name (fuzz_entries.inc, which
// the build writes): the entry and its optional start.
#define TARNO_FUZZ_ENTRY(name)                                                   \
  extern "C" int TarnoFuzzEntry_##name(const uint8_t* data, size_t size);        \
  extern "C" __attribute__((weak)) int TarnoFuzzStart_##name(int* argc, char*** argv);
#include "fuzz_entries.inc"
#undef TARNO_FUZZ_ENTRY

namespace {

struct FuzzEntry {
  std::string_view name;
  int (*run)(const uint8_t* data, size_t size);
  int (*start)(int* argc, char*** argv);
};

const FuzzEntry kEntries[] = {
#define TARNO_FUZZ_ENTRY(name) {#name, &TarnoFuzzEntry_##name, &TarnoFuzzStart_##name},
#include "fuzz_entries.inc"
#undef TARNO_FUZZ_ENTRY
};

const FuzzEntry* EntryNamed(std::string_view name) {
  for (const FuzzEntry& entry : kEntries)
    if (entry.name == name) return &entry;
  return nullptr;
}

std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& path) {
  std::vector<std::filesystem::path> inputs;
  if (std::filesystem::is_directory(path)) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    std::sort(inputs.begin(), inputs.end());
  } else {
    inputs.push_back(path);
  }
  return inputs;
}

}  // namespace

int main(int argc, char** argv) {
  const FuzzEntry* entry = argc > 1 ? EntryNamed(argv[1]) : nullptr;
  if (!entry) {
    std::fprintf(stderr, "usage: %s <entry point> <input or folder>...\n", argv[0]);
    return 2;
  }
  if (entry->start) entry->start(&argc, &argv);
  // Anything the entry point logs goes to a data directory of its own.
  testsupport::TempDataDir data_dir("fuzz-replay");
  size_t count = 0;
  for (int i = 2; i < argc; ++i) {
    if (!std::filesystem::exists(argv[i])) {
      std::fprintf(stderr, "no such input: %s\n", argv[i]);
      return 2;
    }
    for (const auto& input : InputsOf(argv[i])) {
      std::ifstream file(input, std::ios::binary);
      const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
      // A copy of exactly the input's size, so that a read past its end is caught.
      std::unique_ptr<uint8_t[]> exact(new uint8_t[bytes.size()]);
      std::copy(bytes.begin(), bytes.end(), exact.get());
      entry->run(exact.get(), bytes.size());
      ++count;
    }
  }
  std::printf("%zu inputs replayed\n", count);
  return count ? 0 : 1;
}
