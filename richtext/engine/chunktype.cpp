// Look-ups and tests over the element-type table.
#include <cstring>

#include "richtext/engine/chunktype.h"
#include "richtext/engine/chunkdef.h"
#include "session/session.h"

namespace {

// Reads a little-endian field of a record; false when it lies beyond it.
template <class T>
bool ReadField(const uint8_t* data, uint32_t length, uint32_t offset, T* value) {
  // The offset is compared first because the unsigned difference would wrap if it lay beyond the
  // length. With 8 bytes of data, a 32-bit field at offset 6 is refused, since 8 - 6 = 2 is less
  // than 4.
  if (offset > length || length - offset < sizeof(T)) return false;
  // Copied rather than read through a cast pointer, since a field such as the 32-bit one at offset
  // 6 need not be aligned.
  std::memcpy(value, data + offset, sizeof(T));
  return true;
}

bool PassesValueTest(const chunk_type_info& row, const uint8_t* data, uint32_t length) {
  if (row.value_count == 0) return true;
  uint16_t value = 0;
  if (!ReadField(data, length, row.value_offset, &value)) return false;
  bool listed = false;
  for (uint16_t i = 0; i < row.value_count && i < 3; ++i) listed = listed || row.values[i] == value;
  if (!listed) return false;
  if (row.type != CHUNK_ACTIONHOTSPOT) return true;
  uint32_t flags = 0;
  return ReadField(data, length, 6, &flags) && (flags & (0x10 | 0x100)) != 0;
}

bool AnyMaskBit(uint32_t flags, const uint32_t* masks, uint16_t count) {
  for (uint16_t i = 0; i < count && i < 3; ++i) {
    if (flags & masks[i]) return true;
  }
  return false;
}

bool PassesFlagTests(const chunk_type_info& row, const uint8_t* data, uint32_t length) {
  uint32_t flags = 0;
  // The read comes before the mask test in both conditions, so a record too short for the field is
  // refused even where its flags are merely forbidden.
  if (row.forbid_count > 0 && (!ReadField(data, length, row.forbid_offset, &flags) ||
                               AnyMaskBit(flags, row.forbid_masks, row.forbid_count))) {
    return false;
  }
  if (row.require_count > 0 && (!ReadField(data, length, row.require_offset, &flags) ||
                                !AnyMaskBit(flags, row.require_masks, row.require_count))) {
    return false;
  }
  return true;
}

bool BeginsWithNoCase(const char* text, size_t length, const char* marker) {
  // An unused text slot is null and matches nothing; a row with one start text, such as the XHTML
  // one, relies on this.
  return marker && StartsWithNoCase(text, text + length, marker);
}

}  // namespace

const chunk_type_info* ChunkTypeRow(int type) {
  if (type < 1 || type > static_cast<int>(kChunkTypeRows)) return nullptr;
  // The row is found by position alone: type 1 is slot 0 and type 46 is slot 45.
  return &kChunkTypeTable[type - 1];
}

bool FirstRecordPassesTypeTests(const chunk_type_info& row, const uint8_t* data, uint32_t length) {
  return PassesValueTest(row, data, length) && PassesFlagTests(row, data, length);
}

bool TextBeginsElement(const chunk_type_info& row, const char* text, size_t length) {
  return text && (BeginsWithNoCase(text, length, row.start_texts[0]) ||
                  BeginsWithNoCase(text, length, row.start_texts[1]));
}

bool TextEndsElement(const chunk_type_info& row, const char* text, size_t length) {
  return text && (EndsWithNoCase(text, length, row.end_texts[0]) ||
                  EndsWithNoCase(text, length, row.end_texts[1]));
}
