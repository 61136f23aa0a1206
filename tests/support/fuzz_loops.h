// Running a fuzz entry point in the normal test run: over its seed corpus,
// then over seeded random inputs (the same inputs on every run).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using FuzzEntry = int (*)(const uint8_t*, size_t);

// The inputs of fuzz/corpus/<name>/ in the source tree.
std::vector<std::string> Corpus(const std::string& name);

// Runs the entry point on the corpus, then on `rounds` random inputs: whole
// random bytes (mostly from the alphabet, up to random_length long) and
// corpus inputs with random bytes changed, cut or added.
void RunSeeded(FuzzEntry entry, const std::vector<std::string>& corpus, uint32_t seed, int rounds,
               const std::string& alphabet, size_t random_length = 200);

}  // namespace testsupport
