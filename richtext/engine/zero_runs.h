// A block of bytes kept as its runs of non-zero bytes. The walk state an
// append keeps for the next one is mostly zeros (the writer's paragraph
// slots of table levels no table reached, the buffers of actions that did
// not run): kept this way it takes the room of what it holds, and is put
// back byte for byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class ZeroRunImage {
 public:
  // Keeps the `size` bytes at `block` (what was kept before goes).
  void Take(const void* block, size_t size);
  // Writes the bytes taken back into `block`, which has room for size():
  // the runs kept, and zeros between them.
  void PutBack(void* block) const;
  // The size of the block taken; 0 before the first Take.
  size_t size() const { return size_; }
  // The bytes the image itself holds.
  size_t held() const { return runs_.size(); }

 private:
  size_t size_ = 0;
  // Each run: its offset and length (uint32_t each, native order), then its bytes.
  std::vector<uint8_t> runs_;
};
