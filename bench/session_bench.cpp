// The session's tracked pool against the C heap, and option-string reading.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "RAZAviZiredod.h"
#include "session/options.h"
#include "session/pool.h"
#include "bench/real_bodies.h"

namespace {

// Two groups of measurements that share no state: batches of 64 blocks taken from a session's pool
// or from malloc at the same six sizes, and lookups of 40 keys done three ways on one generated
// string. Rates count single blocks or single key lookups, so rows within a group compare
// directly.
constexpr int kBatch = 64;

// Takes and gives back a batch of blocks of one size, as a working loop does.
void BM_PoolTakeGiveBack(benchmark::State& state) {
  // The session outlives the timed loop, so later batches meet a pool that earlier ones have
  // already used.
  RAZAviZiredod session;
  const auto size = static_cast<uint32_t>(state.range(0));
  void* blocks[kBatch];
  for (auto _ : state) {
    for (void*& p : blocks) p = KavelAllocate(&session, __LINE__, __FILE__, size, 0);
    benchmark::DoNotOptimize(blocks);
    // Blocks go back in the order they were taken, as in the malloc loop, so both sides see the
    // same pattern.
    for (void* p : blocks) KavelDeallocate(&session, __LINE__, __FILE__, p);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_PoolTakeGiveBack)->Arg(32)->Arg(300)->Arg(5000)->Arg(20000)->Arg(65406)->Arg(70000);

void BM_MallocFree(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  void* blocks[kBatch];
  for (auto _ : state) {
    for (void*& p : blocks) p = std::malloc(size);
    benchmark::DoNotOptimize(blocks);
    for (void* p : blocks) std::free(p);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_MallocFree)->Arg(32)->Arg(300)->Arg(5000)->Arg(20000)->Arg(65406)->Arg(70000);

// A generation option string of 40 keys.
struct FortyKeys {
  std::string text;
  std::vector<std::string> keys;
  FortyKeys() {
    for (int i = 0; i < 40; ++i) {
      // The "=" is part of the key: a plain search for "OptionKey1=" then cannot stop at
      // "OptionKey10=".
      std::string key = "OptionKey" + std::to_string(i) + "=";
      keys.push_back(key);
      // Every third value is quoted and holds spaces, so the text starts "OptionKey0='quoted value
      // 0' OptionKey1=Yes ".
      text += key + (i % 3 == 0 ? "'quoted value " + std::to_string(i) + "'" : "Yes") + " ";
    }
  }
};

void BM_OptionsReadEachKey(benchmark::State& state) {
  FortyKeys options;
  char value[kOptionValueMax + 1];
  for (auto _ : state) {
    for (const std::string& key : options.keys) {
      benchmark::DoNotOptimize(GetOptionValue(options.text.c_str(), key.c_str(), value));
    }
  }
  state.SetItemsProcessed(state.iterations() * 40);
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_OptionsReadEachKey);

void BM_OptionsSplitThenPairs(benchmark::State& state) {
  FortyKeys options;
  char value[kOptionValueMax + 1];
  const char* names[40];
  uint16_t lengths[40];
  for (auto _ : state) {
    // The split is inside the timing, so its cost is spread over the 40 lookups that use its
    // pairs.
    uint16_t count = SplitOptions(options.text.c_str(), names, lengths, 40);
    for (const std::string& key : options.keys) {
      benchmark::DoNotOptimize(GetPairValue(names, lengths, count, key.c_str(), value));
    }
  }
  state.SetItemsProcessed(state.iterations() * 40);
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_OptionsSplitThenPairs);

// Baseline: a plain case-sensitive search of every key.
void BM_StrstrEachKey(benchmark::State& state) {
  FortyKeys options;
  for (auto _ : state) {
    for (const std::string& key : options.keys) {
      // This finds a position without copying out a value.
      benchmark::DoNotOptimize(std::strstr(options.text.c_str(), key.c_str()));
    }
  }
  state.SetItemsProcessed(state.iterations() * 40);
  bench::Label(state, bench::kInMemory);
}
BENCHMARK(BM_StrstrEachKey);

}  // namespace
