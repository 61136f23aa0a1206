// The field blocks of a running copy, kept from one re-created field to the
// next instead of being freed and allocated again for every field.
#pragma once
#include <cstdint>

#include "richtext/model/model.h"

class KavelRTChunk;

// For the length of one copy into `chunk`: the blocks the copier allocates
// stay until the scope ends, and after each field only the bytes that field
// used are cleared, so every field still starts from zeroed blocks. When the
// chunk already holds blocks, or outside any scope, each field frees them.
class FieldBlocksScope {
 public:
  explicit FieldBlocksScope(KavelRTChunk* chunk);
  ~FieldBlocksScope();
  FieldBlocksScope(const FieldBlocksScope&) = delete;
  FieldBlocksScope& operator=(const FieldBlocksScope&) = delete;
  // The scope that keeps `chunk`'s blocks, or null.
  static FieldBlocksScope* Of(const KavelRTChunk* chunk);
  // Zeroes the first `bytes` of the block; later clears reach at least that far.
  void Clear(int block, uint32_t bytes);
  // Notes that the block's bytes up to `bytes` may have changed.
  void Touched(int block, uint32_t bytes);
  // Zeroes what was touched in every block since the last clear.
  void ClearTouched();

 private:
  KavelRTChunk* chunk_;
  bool active_;
  uint32_t touched_[kFieldBufferCount] = {};
  FieldBlocksScope* outer_;
};
