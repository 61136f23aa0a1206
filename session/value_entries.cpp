// Pieces shared by the value-to-text services.
#include "session/value_entries.h"

#include <cstring>

#include "platform/item.h"
#include "platform/timedate.h"
#include "richtext/cdrecord/cdrecord.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"

namespace {

// Unpacks the entries of number and time lists and turns single values into text. ReadRangeList
// must return true before NumberEntry or TimeEntry is called, as neither checks its index. The
// list points into the caller's bytes, which must outlive it.
constexpr uint32_t kListHeaderSize = 4;
constexpr uint32_t kEntrySize = 8;

}  // namespace

boundedtext_info BoundedText(char* base, uint32_t size, uint32_t start) {
  boundedtext_info out{base + start, size - start, 0};
  out.base[0] = '\0';
  return out;
}

bool AppendBounded(boundedtext_info* out, const char* text, uint32_t length) {
  // Summed in 64 bits so that a large length cannot wrap; >= keeps the terminator's byte: with
  // size 8 and length 5, 2 bytes fit and 3 do not.
  if (uint64_t(out->length) + length >= out->size) return false;
  if (length) std::memcpy(out->base + out->length, text, length);
  out->length += length;
  out->base[out->length] = '\0';
  return true;
}

bool AppendBounded(boundedtext_info* out, const char* text) {
  return AppendBounded(out, text, uint32_t(std::strlen(text)));
}

bool ReadRangeList(const uint8_t* value, uint32_t length, rangelist_info* list) {
  if (!value || length < kListHeaderSize) return false;
  list->single_count = ReadWord(value);
  list->range_count = ReadWord(value + 2);
  list->entries = value + kListHeaderSize;
  // A range counts as two entries: 3 singles and 1 range need 4 + 5 * 8 = 44 bytes.
  const uint64_t needed =
      kListHeaderSize + (uint64_t(list->single_count) + 2ull * list->range_count) * kEntrySize;
  return needed <= length;
}

double NumberEntry(const rangelist_info& list, uint32_t index) {
  double number;
  // Copied bytewise, as an entry may lie at any alignment; range r starts at index single_count +
  // 2 * r.
  std::memcpy(&number, list.entries + index * kEntrySize, sizeof number);
  return number;
}

plat::TIMEDATE TimeEntry(const rangelist_info& list, uint32_t index) {
  const uint8_t* entry = list.entries + index * kEntrySize;
  return plat::TIMEDATE{{ReadDword(entry), ReadDword(entry + 4)}};
}

uint32_t NumberToText(double number, char* text, uint32_t size) {
  uint8_t value[2 + sizeof number];
  WriteWord(value, plat::TYPE_NUMBER);
  std::memcpy(value + 2, &number, sizeof number);
  return plat::ValueToText(value, sizeof value, text, size, "");
}

uint32_t TimeStampToText(const plat::TIMEDATE& time, char* text, uint32_t size) {
  uint16_t length = 0;
  (void)plat::TimeToText(&time, text, size, &length);  // an unconvertible time gives the empty text
  return length;
}
