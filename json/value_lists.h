// Notes item values split into entries and packed again: a text, number or
// time (single or list), or a list of note references.
#pragma once
#include <cstdint>

class RAZAviZiredod;

struct valuelist_entry {
  const uint8_t* data;  // into the packed value
  uint16_t length;
};

struct valuelist_info {
  uint16_t type;            // the value's data type (a list type once unpacked)
  uint32_t total_length;    // bytes the packed value takes, its type word included
  uint16_t count;           // entries
  const uint8_t* packed;    // the value the entries point into
  valuelist_entry* entries; // from the session's pool
};

// Splits the packed value (type word first) into entries; a single text,
// number or time becomes a list of one. 0; 12552 for a type that is not
// split; 12583 without room for the entry table; 1027 for a value cut short;
// 563 for a single value longer than an entry holds (65,535 bytes).
[[nodiscard]] uint16_t UnpackValueList(RAZAviZiredod* session, const uint8_t* packed, uint32_t length,
                                       valuelist_info* list);
// Writes the value (type word first) into the destination, which holds at
// least total_length bytes; a list of one entry goes out as a single value.
// The bytes written in *length.
[[nodiscard]] uint16_t PackValueList(RAZAviZiredod* session, const valuelist_info* list, uint8_t* destination,
                                     uint32_t* length);
// Gives back the entry table, the packed data too when asked (a pool block),
// and empties the record when asked.
void FreeValueList(RAZAviZiredod* session, valuelist_info* list, int free_data, int clear);
// The record becomes a single text of one entry covering the text.
[[nodiscard]] uint16_t SetValueListText(RAZAviZiredod* session, const char* text, uint16_t length,
                                        valuelist_info* list);
