#include "platform/gif_lzw.h"

#include <array>
#include <cassert>
#include <memory>

namespace plat::picture {

namespace {

constexpr int kMaxBits = 12;
constexpr int32_t kMaxMaxCode = 1 << kMaxBits;
constexpr int32_t kTableSlots = 5003;  // a prime some 20% above the largest table
constexpr size_t kSubBlockBytes = 254;

// The hash of a pixel beside a prefix code spreads over the slots by the
// shift that brings the slot count up to 16 bits.
constexpr int HashShift() {
  int shift = 0;
  for (long slots = kTableSlots; slots < 65536L; slots *= 2) ++shift;
  return 8 - shift;
}

int32_t LargestCode(int bits) { return (int32_t{1} << bits) - 1; }

// The bit packer and the sub-blocks it fills.
class CodeWriter {
 public:
  CodeWriter(int init_bits, std::vector<uint8_t>* out)
      : out_(out), init_bits_(init_bits), bits_(init_bits), largest_(LargestCode(init_bits)) {}

  // Writes a code at the current width, then widens the codes when the next
  // one would not fit, or narrows them back after a clear.
  void Put(int32_t code, int32_t next_free) {
    accumulator_ &= (uint32_t{1} << held_) - 1;
    accumulator_ |= static_cast<uint32_t>(code) << held_;
    held_ += bits_;
    while (held_ >= 8) {
      Byte(static_cast<uint8_t>(accumulator_ & 0xFF));
      accumulator_ >>= 8;
      held_ -= 8;
    }
    if (cleared_) {
      bits_ = init_bits_;
      largest_ = LargestCode(bits_);
      cleared_ = false;
    } else if (next_free > largest_) {
      ++bits_;
      largest_ = bits_ == kMaxBits ? kMaxMaxCode : LargestCode(bits_);
    }
  }

  void MarkCleared() { cleared_ = true; }

  // The bits still held, then the last sub-block and the empty one.
  void Finish() {
    while (held_ > 0) {
      Byte(static_cast<uint8_t>(accumulator_ & 0xFF));
      accumulator_ >>= 8;
      held_ -= 8;
    }
    FlushBlock();
    out_->push_back(0);
  }

 private:
  void Byte(uint8_t byte) {
    block_[block_used_++] = byte;
    if (block_used_ >= kSubBlockBytes) FlushBlock();
  }

  void FlushBlock() {
    if (block_used_ == 0) return;
    out_->push_back(static_cast<uint8_t>(block_used_));
    out_->insert(out_->end(), block_.begin(), block_.begin() + block_used_);
    block_used_ = 0;
  }

  std::vector<uint8_t>* out_;
  const int init_bits_;
  int bits_;
  int32_t largest_;
  bool cleared_ = false;
  uint32_t accumulator_ = 0;
  int held_ = 0;
  std::array<uint8_t, kSubBlockBytes> block_{};
  size_t block_used_ = 0;
};

// The string table: each slot holds the key of a prefix code followed by a
// pixel (-1 when empty) and the code given to that string.
struct StringTable {
  std::array<int32_t, kTableSlots> keys;
  std::array<uint16_t, kTableSlots> codes;

  void Clear() { keys.fill(-1); }
};

}  // namespace

void AppendLzwBlocks(const uint8_t* pixels, size_t count, int min_code_size, std::vector<uint8_t>* out) {
  assert(count > 0 && min_code_size >= 2 && min_code_size <= 8);
  const int init_bits = min_code_size + 1;
  const int32_t clear_code = int32_t{1} << min_code_size;
  const int32_t end_code = clear_code + 1;
  int32_t next_free = clear_code + 2;
  constexpr int kShift = HashShift();

  auto table = std::make_unique<StringTable>();
  table->Clear();
  CodeWriter writer(init_bits, out);
  writer.Put(clear_code, next_free);

  int32_t prefix = pixels[0];
  for (size_t at = 1; at < count; ++at) {
    const int32_t pixel = pixels[at];
    const int32_t key = (pixel << kMaxBits) + prefix;
    int32_t slot = (pixel << kShift) ^ prefix;
    if (table->keys[slot] == key) {
      prefix = table->codes[slot];
      continue;
    }
    bool found = false;
    if (table->keys[slot] >= 0) {
      // Probes backwards by a second hash; a slot whose key is 0 or empty
      // ends the probe and is where the string goes.
      const int32_t step = slot == 0 ? 1 : kTableSlots - slot;
      do {
        slot -= step;
        if (slot < 0) slot += kTableSlots;
        if (table->keys[slot] == key) {
          prefix = table->codes[slot];
          found = true;
          break;
        }
      } while (table->keys[slot] > 0);
    }
    if (found) continue;
    writer.Put(prefix, next_free);
    prefix = pixel;
    if (next_free < kMaxMaxCode) {
      table->codes[slot] = static_cast<uint16_t>(next_free++);
      table->keys[slot] = key;
    } else {
      table->Clear();
      next_free = clear_code + 2;
      writer.MarkCleared();
      writer.Put(clear_code, next_free);
    }
  }
  writer.Put(prefix, next_free);
  writer.Put(end_code, next_free);
  writer.Finish();
}

}  // namespace plat::picture
