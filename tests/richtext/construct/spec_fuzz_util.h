// Seeded random texts for the specification parsers: pieces of the grammar,
// numbers, separators and stray bytes glued together.
#pragma once
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace specfuzz {

class TextMaker {
 public:
  TextMaker(uint32_t seed, std::vector<std::string> tokens) : rng_(seed), tokens_(std::move(tokens)) {}

  // A text of up to `max_pieces` tokens, numbers and random bytes.
  std::string Next(int max_pieces) {
    std::string text;
    const int pieces = Pick(max_pieces + 1);
    for (int i = 0; i < pieces; ++i) {
      switch (Pick(6)) {
        case 0: text += std::to_string(static_cast<int64_t>(rng_()) - (1LL << 31)); break;
        case 1: text += static_cast<char>(1 + Pick(255)); break;
        case 2: text += std::to_string(Pick(300)); break;
        default: text += tokens_[Pick(static_cast<int>(tokens_.size()))]; break;
      }
    }
    return text;
  }

  int Pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

 private:
  std::mt19937 rng_;
  std::vector<std::string> tokens_;
};

// Iterations of the fuzz loops in the normal test run.
inline constexpr int kSpecFuzzRuns = 100000;

}  // namespace specfuzz
