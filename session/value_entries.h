// Pieces shared by the value-to-text services: a bounded text writer and the
// entries of number and time lists.
#pragma once
#include <cstdint>

#include "platform/types.h"

// Text written into a fixed buffer: an append either fits whole (with the
// terminator) or writes nothing.
struct boundedtext_info {
  char* base;
  uint32_t size;    // bytes of room, terminator included
  uint32_t length;  // bytes written so far
};

// A writer at base + start (start below size); the text there is made empty.
boundedtext_info BoundedText(char* base, uint32_t size, uint32_t start);
bool AppendBounded(boundedtext_info* out, const char* text, uint32_t length);
bool AppendBounded(boundedtext_info* out, const char* text);

// A number or time list value (after its type word): single entries of
// 8 bytes, then ranges of two entries. False when the value is cut short.
struct rangelist_info {
  uint16_t single_count;
  uint16_t range_count;
  const uint8_t* entries;
};
bool ReadRangeList(const uint8_t* value, uint32_t length, rangelist_info* list);
double NumberEntry(const rangelist_info& list, uint32_t index);
plat::TIMEDATE TimeEntry(const rangelist_info& list, uint32_t index);

// Text of one number (up to 15 significant digits) or one time stamp (its
// date and time in the zone it carries), terminated; the length.
uint32_t NumberToText(double number, char* text, uint32_t size);
uint32_t TimeStampToText(const plat::TIMEDATE& time, char* text, uint32_t size);
