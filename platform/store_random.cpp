#include "platform/store_random.h"

#include <chrono>
#include <random>

#include <unistd.h>

namespace plat::store {

// Each thread draws from a generator of its own, seeded from the system,
// so that threads making part files and IDs at once take no lock; a forked
// child reseeds, so it does not repeat its parent's sequence.
uint64_t RandomBits64() {
  thread_local std::mt19937_64 generator;
  thread_local pid_t seeded_for = 0;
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
