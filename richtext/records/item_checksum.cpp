// The checksum text of the stored items of a name.
#include <cstdio>
#include <cstring>

#include "platform/item.h"
#include "platform/memory.h"
#include "platform/status.h"
#include "richtext/records/writeback.h"
#include "session/session.h"

namespace {

// Turns the items of one name in a note into a fixed-width string of digits: total length, byte
// sum, weighted sum. The item search feeds each value to AddValue, which adds to one shared
// ItemSums, and PutLastDigits then writes the totals over a buffer prefilled with zeros.
struct ItemSums {
  uint32_t total_length = 0;
  uint32_t byte_sum = 0;
  uint32_t weighted_sum = 0;
};

void AddValue(const plat::ItemRef& ref, bool first, bool sums, ItemSums& out) {
  out.total_length += ref.length;
  if (!sums) return;
  const auto* value = static_cast<const uint8_t*>(plat::LockBlock(ref.value));
  if (!value) return;
  for (uint32_t i = 0; i < ref.length; ++i) {
    out.byte_sum += value[i];
    // Only the first item is weighted, and the weight restarts every 128 bytes: offsets 1 and 129
    // both weigh 1, offset 0 adds nothing.
    if (first) out.weighted_sum += value[i] * (i % 128);
  }
  plat::UnlockBlock(ref.value);
}

// Writes `number` into exactly `digits` characters: its last digits, with
// leading zeros when it is shorter (the caller's buffer is already zeros).
void PutLastDigits(char* out, uint16_t digits, uint32_t number) {
  char text[16];
  const int length = std::snprintf(text, sizeof text, "%lu", (unsigned long)number);
  // With three digits, 12345 leaves "345" and 7 leaves "007".
  const uint16_t kept = uint16_t(length) < digits ? uint16_t(length) : digits;
  std::memcpy(out + (digits - kept), text + (length - kept), kept);
}

}  // namespace

[[nodiscard]] plat::STATUS ComputeItemChecksumText(plat::NOTEHANDLE note, const char* item_name, char* buffer,
                                     uint16_t length_digits, uint16_t sum_digits) {
  if (!buffer) return kStatusBadInput;
  const uint32_t width = uint32_t(length_digits) + 2u * sum_digits;
  // The buffer must hold width + 1 bytes. It stays all zeros when no item has the name or the
  // search fails.
  std::memset(buffer, '0', width);
  buffer[width] = '\0';
  if (width == 0 || !item_name) return 0;
  const uint16_t name_length = uint16_t(std::strlen(item_name));
  ItemSums sums;
  plat::ItemRef ref{};
  plat::STATUS status = plat::ItemFind(note, item_name, name_length, &ref);
  if (status) return status == plat::ERR_ITEM_NOT_FOUND ? 0 : status;
  for (bool first = true; status == 0; first = false) {
    AddValue(ref, first, sum_digits != 0, sums);
    status = plat::ItemFindNext(note, ref.item, item_name, name_length, &ref);
  }
  if (status != plat::ERR_ITEM_NOT_FOUND) return status;
  if (length_digits) PutLastDigits(buffer, length_digits, sums.total_length);
  if (sum_digits) {
    PutLastDigits(buffer + length_digits, sum_digits, sums.byte_sum);
    PutLastDigits(buffer + length_digits + sum_digits, sum_digits, sums.weighted_sum);
  }
  return 0;
}
