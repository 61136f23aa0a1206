#include "platform/store_random.h"

#include <chrono>
#include <mutex>
#include <random>

#include <unistd.h>

namespace plat::store {

// Seeds from the system; a forked child reseeds, so it does not repeat its
// parent's sequence.
uint64_t RandomBits64() {
  static std::mutex mutex;
  static std::mt19937_64 generator;
  static pid_t seeded_for = 0;
  std::lock_guard<std::mutex> lock(mutex);
  if (seeded_for != getpid()) {
    seeded_for = getpid();
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), static_cast<unsigned>(seeded_for),
                       static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count())};
    generator.seed(seed);
  }
  uint64_t bits;
  do {
    bits = generator();
  } while (bits == 0);
  return bits;
}

}  // namespace plat::store
