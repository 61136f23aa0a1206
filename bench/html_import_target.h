// AppendHTML into the body of a fresh note, for the benchmarks of the HTML
// import: every import goes into a note of its own whose body holds one
// paragraph, so what the import finds there is the same for every size and
// every round. Making the note is left out of the timing.
#pragma once
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace bench {

// The status of AppendHTML("INLINE", html, ""); a note that does not connect
// stops the benchmark with an error and answers UINT16_MAX.
uint16_t AppendHtmlToFreshNote(benchmark::State& state, const std::string& html);

}  // namespace bench
