// The element-type table: for each element type 1..46 of the definition
// language, which records begin, end and make up such an element, and the
// tests its first record must pass. Signatures are the 16-bit values held in
// the record list; offsets count from the start of a record's data.
#pragma once
#include <cstddef>
#include <cstdint>

struct chunk_type_info {
  uint16_t type;              // the row's own type number
  uint16_t begin_sigs[4];     // records that begin the element (0 = empty slot)
  uint16_t group_sigs[4];     // begun signatures accepted for a BEGIN group (221) around it
  uint16_t index_offset;      // nonzero: the element's number is this byte of its first record + 1
  uint16_t value_offset;      // the 16-bit field the value test reads
  uint16_t value_count;       // 0 = no value test
  uint16_t values[3];
  uint32_t forbid_offset;     // the 32-bit flags the forbidden-flag test reads
  uint16_t forbid_count;      // 0 = no test
  uint32_t forbid_masks[3];   // refused when the flags share a bit with one of these
  uint32_t require_offset;    // the 32-bit flags the required-flag test reads
  uint16_t require_count;     // 0 = no test
  uint32_t require_masks[3];  // accepted only when the flags share a bit with one of these
  const char* start_texts[2]; // the element's first text begins with one of these
  const char* end_texts[2];   // the element's last text ends with one of these
  uint16_t end_sigs[7];       // records that end the element
  uint16_t member_sigs[8];    // the element's own structure records
  uint32_t single_record;     // 1: the first record is the whole element
  uint32_t ends_before;       // 1: the record that ends the element is not part of it
};

inline constexpr size_t kChunkTypeRows = 46;

// The constant table, row n-1 describing type n.
extern const chunk_type_info kChunkTypeTable[kChunkTypeRows];

// The row of a type 1..46; nullptr for Everything (0) and any other number.
const chunk_type_info* ChunkTypeRow(int type);

// The value test and the forbidden- and required-flag tests of a row on the
// first record of an element (data from offset 0, `length` bytes). An
// ActionHotspot also needs flag 0x10 or 0x100 at offset 6. A field that lies
// beyond the record fails its test.
bool FirstRecordPassesTypeTests(const chunk_type_info& row, const uint8_t* data, uint32_t length);

// True when text (`length` bytes) begins with one of the row's start texts,
// respectively ends with one of its end texts, without regard to case; false
// when the row has none.
bool TextBeginsElement(const chunk_type_info& row, const char* text, size_t length);
bool TextEndsElement(const chunk_type_info& row, const char* text, size_t length);
