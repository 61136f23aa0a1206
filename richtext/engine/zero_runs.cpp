// A block of bytes kept as its runs of non-zero bytes (see zero_runs.h).
#include "richtext/engine/zero_runs.h"

#include <cassert>
#include <cstring>
#include <limits>

namespace {

struct run_head {
  uint32_t at;
  uint32_t length;
};

// Zeros shorter than a run's head stay inside the run: a run of its own
// would take more room than they do.
constexpr size_t kShortestGap = sizeof(run_head);

// The end of the run that starts at `at` (a non-zero byte): its last
// non-zero byte before a gap of kShortestGap zeros or the block's end.
size_t RunEnd(const uint8_t* bytes, size_t size, size_t at) {
  size_t end = at + 1;
  for (size_t k = end; k < size && k - end < kShortestGap; ++k)
    if (bytes[k]) end = k + 1;
  return end;
}

// The first non-zero byte at or after `at`, or `size` when there is none.
// Zeros are passed a block of words at a time: the state kept is mostly
// zeros, and a byte at a time it cost more than the append it serves.
size_t NextNonZero(const uint8_t* bytes, size_t size, size_t at) {
  constexpr size_t kWords = 4;
  constexpr size_t kStep = kWords * sizeof(uint64_t);
  for (; at + kStep <= size; at += kStep) {
    uint64_t words[kWords];
    std::memcpy(words, bytes + at, kStep);
    if (words[0] | words[1] | words[2] | words[3]) break;
  }
  for (; at < size; ++at)
    if (bytes[at]) return at;
  return size;
}

}  // namespace

void ZeroRunImage::Take(const void* block, size_t size) {
  assert(size <= std::numeric_limits<uint32_t>::max() && "run offsets are 32-bit");
  const auto* bytes = static_cast<const uint8_t*>(block);
  size_ = size;
  runs_.clear();
  for (size_t at = NextNonZero(bytes, size, 0); at < size;) {
    const size_t end = RunEnd(bytes, size, at);
    const run_head head{uint32_t(at), uint32_t(end - at)};
    const auto* head_bytes = reinterpret_cast<const uint8_t*>(&head);
    runs_.insert(runs_.end(), head_bytes, head_bytes + sizeof head);
    runs_.insert(runs_.end(), bytes + at, bytes + end);
    at = NextNonZero(bytes, size, end);
  }
}

void ZeroRunImage::PutBack(void* block) const {
  auto* bytes = static_cast<uint8_t*>(block);
  std::memset(bytes, 0, size_);
  for (size_t at = 0; at < runs_.size();) {
    run_head head;
    std::memcpy(&head, runs_.data() + at, sizeof head);
    at += sizeof head;
    assert(size_t(head.at) + head.length <= size_ && at + head.length <= runs_.size() && "a run lies in the block");
    std::memcpy(bytes + head.at, runs_.data() + at, head.length);
    at += head.length;
  }
}
