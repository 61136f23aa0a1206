// Threads of a host rendering at once, each with a session and a database
// of its own (every fixture body as a document, rendered as `tarno render`
// does, a few rounds): the documents rendered per second by all threads,
// and per thread the time it ran on a CPU, the time it waited for one (the
// machine's load, not the library's) and the time it was blocked (neither:
// waiting on a lock or a file). "blocked_per_cpu" is the largest ratio of a
// thread's blocked time to its time on a CPU; with more than one thread,
// "speedup" is the throughput over that of the one-thread run before it
// in the same process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "bench/real_bodies.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 3;

// The calling thread's time on a CPU and waiting in the run queue, in
// nanoseconds, as the scheduler counts them; zeros where it does not.
struct SchedulerTimes {
  double on_cpu = 0;
  double waiting = 0;
};

SchedulerTimes ThreadSchedulerTimes() {
  SchedulerTimes times;
  std::ifstream("/proc/thread-self/schedstat") >> times.on_cpu >> times.waiting;
  return times;
}

struct ThreadTimes {
  double wall = 0, on_cpu = 0, waiting = 0;
  int failed = 0;
  double Blocked() const { return std::max(0.0, wall - on_cpu - waiting); }
};

ThreadTimes RenderRounds(const bench::StoredBodies& bodies, std::latch& start) {
  ThreadTimes times;
  std::FILE* file = std::tmpfile();
  if (!file) {
    times.failed = 1;
    start.count_down();
    return times;
  }
  start.arrive_and_wait();
  const SchedulerTimes before = ThreadSchedulerTimes();
  const Clock::time_point began = Clock::now();
  for (int round = 0; round < kRounds; ++round)
    times.failed += bench::ConnectAndRender(bodies.database, bodies.ids, file);
  times.wall = std::chrono::duration<double, std::nano>(Clock::now() - began).count();
  const SchedulerTimes after = ThreadSchedulerTimes();
  times.on_cpu = after.on_cpu - before.on_cpu;
  times.waiting = after.waiting - before.waiting;
  std::fclose(file);
  return times;
}

double one_thread_rate = 0;  // documents per second of the one-thread run

void BM_RenderOnOwnDatabases(benchmark::State& state) {
  if (!bench::HaveFixtures(state)) return;
  const int count = int(state.range(0));
  std::vector<const bench::StoredBodies*> databases;
  for (int k = 0; k < count; ++k)
    databases.push_back(&bench::StoredFixtureBodies("thread-" + std::to_string(k) + ".nsf"));
  if (databases.front()->ids.empty()) return state.SkipWithError("no fixture bodies");
  double wall = 0, worst_blocked = 0, on_cpu = 0, waiting = 0, blocked = 0;
  int failed = 0;
  for (auto _ : state) {
    std::vector<ThreadTimes> times(count);
    std::latch start(count);
    const Clock::time_point began = Clock::now();
    std::vector<std::thread> threads;
    for (int k = 0; k < count; ++k)
      threads.emplace_back([&, k] { times[k] = RenderRounds(*databases[k], start); });
    for (std::thread& thread : threads) thread.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    state.SetIterationTime(seconds);
    wall += seconds;
    for (const ThreadTimes& t : times) {
      failed += t.failed;
      on_cpu += t.on_cpu;
      waiting += t.waiting;
      blocked += t.Blocked();
      if (t.on_cpu > 0) worst_blocked = std::max(worst_blocked, t.Blocked() / t.on_cpu);
    }
  }
  if (failed) state.SkipWithError("a body did not connect or render");
  const double documents = double(state.iterations()) * count * kRounds * double(databases.front()->ids.size());
  const double rate = wall > 0 ? documents / wall : 0;
  if (count == 1) one_thread_rate = rate;
  const double thread_runs = double(state.iterations()) * count;
  state.counters["documents_per_s"] = rate;
  state.counters["cpu_ms_per_thread"] = on_cpu / thread_runs / 1e6;
  state.counters["waiting_ms_per_thread"] = waiting / thread_runs / 1e6;
  state.counters["blocked_ms_per_thread"] = blocked / thread_runs / 1e6;
  state.counters["blocked_per_cpu"] = worst_blocked;
  if (count > 1 && one_thread_rate > 0) state.counters["speedup"] = rate / one_thread_rate;
  bench::Label(state, bench::kReadsStore,
               std::to_string(count) + " threads, each on its own database of " +
                   std::to_string(databases.front()->ids.size()) + " fixture bodies");
}
BENCHMARK(BM_RenderOnOwnDatabases)->Arg(1)->Arg(8)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
