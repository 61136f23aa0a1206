// The heap a measured call holds at its peak: the benchmark binary counts
// the bytes of the blocks that malloc, calloc, realloc and the aligned
// allocations hand out and that free takes back, while a meter runs, for
// the whole process (the library, the platform and its store alike).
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
