// The heap a measured call holds at its peak: the benchmark program counts
// the bytes of the blocks that malloc, calloc, realloc and the aligned
// allocations hand out and that free takes back, while a meter runs, for
// the whole process (the library, the platform and its store alike). Only
// tarno_heap_bench links these allocation functions: they stand in for the
// C library's in every call of the program, counting or not, so the other
// benchmarks are a program without them.
#pragma once
#include <cstddef>

namespace bench {

class heap_meter {
 public:
  heap_meter();   // counting starts from zero
  ~heap_meter();  // counting stops
  heap_meter(const heap_meter&) = delete;
  heap_meter& operator=(const heap_meter&) = delete;

  // The most bytes held above the start at any moment so far (blocks freed
  // that were there before the start count against it).
  size_t PeakBytes() const;
};

}  // namespace bench
