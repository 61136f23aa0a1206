/*
 * Reads a corpus folder into memory and feeds a fuzz entry first those inputs unchanged, then
 * generated ones. The random choices of a run come from one generator, so adding, removing or
 * reordering a draw changes the inputs that a seed gives.
 */
#include "tests/support/fuzz_loops.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace testsupport {

std::vector<std::string> Corpus(const std::string& name) {
  std::vector<std::string> inputs;
  const std::filesystem::path folder = std::filesystem::path(TARNO_SOURCE_DIR) / "fuzz" / "corpus" / name;
  // Sorted, so that the seeded rounds draw the same inputs on every checkout
  // whatever order the file system lists the folder in.
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return inputs;
}

void RunSeeded(FuzzEntry entry, const std::vector<std::string>& corpus, uint32_t seed, int rounds,
               const std::string& alphabet, size_t random_length) {
  for (const std::string& input : corpus) entry(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  std::mt19937 random(seed);
  for (int round = 0; round < rounds; ++round) {
    std::string input;
    // Even rounds edit a corpus input and odd rounds build one from scratch; with an empty corpus
    // every round does the latter.
    if (round % 2 == 0 && !corpus.empty()) {
      input = corpus[random() % corpus.size()];
      const int edits = 1 + int(random() % 8);
      if (random() % 4 == 0) {
        // a piece of another input spliced in
        const std::string& other = corpus[random() % corpus.size()];
        // The + 1 allows a start at the very end, which gives an empty piece, and avoids a zero
        // modulus when other is empty.
        const size_t from = random() % (other.size() + 1);
        input.insert(random() % (input.size() + 1), other.substr(from, random() % 400));
      }
      // A cut at 0 empties the input, and the loop must stop there because the next modulus would
      // be zero.
      for (int e = 0; e < edits && !input.empty(); ++e) {
        const size_t at = random() % input.size();
        switch (random() % 3) {
          case 0: input[at] = char(random()); break;
          case 1: input.resize(at); break;
          default: input.insert(at, 1, alphabet[random() % alphabet.size()]); break;
        }
      }
    } else {
      // Lengths run from 0 to random_length - 1, so random_length must not be 0.
      const size_t length = random() % random_length;
      for (size_t i = 0; i < length; ++i)
        input += random() % 4 ? alphabet[random() % alphabet.size()] : char(random());
    }
    entry(reinterpret_cast<const uint8_t*>(input.data()), input.size());
  }
}

}  // namespace testsupport
