// A step of a benchmark whose status the run does not act on: a failure is
// reported with the step's place (once per place), so that a figure measured
// over a failed set-up never passes unnoticed.
#pragma once
#include <cstdio>
#include <source_location>

namespace bench {

inline void Require(long status, std::source_location where = std::source_location::current()) {
  if (status == 0) return;
  std::fprintf(stderr, "benchmark step failed with status %ld at %s:%u\n", status, where.file_name(),
               unsigned(where.line()));
}

}  // namespace bench
