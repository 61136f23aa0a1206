// A record assembled in a work area of 4,096 bytes, the size of the
// session's scratch texts, as the builders of image maps, layers and images
// assemble theirs. A record that would not fit is refused, never cut off
// or built past the area.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "richtext/records/records.h"

struct cdwriter_info;

namespace construct_detail {

inline constexpr uint32_t kScratchRecordSize = 4096;

class ScratchRecord {
 public:
  // A zeroed record of `length` bytes with its header in the given form
  // (byte: signature and length bytes; word: 16-bit signature and length;
  // long: 16-bit signature and 32-bit length).
  ScratchRecord(HeaderForm form, uint16_t signature, uint32_t length);
  ScratchRecord(const ScratchRecord&) = delete;
  ScratchRecord& operator=(const ScratchRecord&) = delete;

  // 0, or 257 for a record longer than the work area.
  [[nodiscard]] plat::STATUS status() const { return status_; }
  uint8_t* data() { return bytes_; }
  uint32_t length() const { return length_; }
  void Byte(uint32_t offset, uint8_t value);
  void Word(uint32_t offset, uint16_t value);
  void Dword(uint32_t offset, uint32_t value);
  void Bytes(uint32_t offset, const void* bytes, uint32_t count);
  // Sets a new length (within the area) in the record and its header.
  void SetLength(uint32_t length);

  // Hands the record to the writer: with `even` an odd record goes with one
  // zero pad byte (its header keeps the exact length), without it with its
  // exact length. The status of the write, or status() when refused.
  [[nodiscard]] plat::STATUS Write(cdwriter_info* writer, bool even = true);

 private:
  HeaderForm form_;
  uint16_t signature_;
  uint32_t length_;
  plat::STATUS status_ = 0;
  uint8_t bytes_[kScratchRecordSize + 1] = {};
};

// 1 when a record of `fixed` bytes and texts of `variable` bytes fits the area.
inline bool FitsScratch(uint64_t fixed, uint64_t variable) { return fixed + variable <= kScratchRecordSize; }

}  // namespace construct_detail
