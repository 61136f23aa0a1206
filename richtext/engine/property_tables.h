// The internal property tables of the chunk and of the item: each property's
// name, its ID and how it is read and written.
#pragma once
#include <cstdint>
#include <span>

// A chunk property: where its answer is found (kind), its ID and the actions
// that read and write it.
struct property_info {
  const char* name;     // nullptr in the row that ends the table
  uint16_t kind;        // 0 return area, 1-3 scratch texts, 11/13 "TRUE" texts, 14-20 numbers
  uint16_t id;          // passed as number 1 of its requests
  uint16_t get_action;  // action code that reads it
  uint16_t set_action;  // action code that writes it; 0 = none
  uint32_t read_only;   // setting is refused
  uint32_t enabled;     // setting is allowed even without a set action
};

// An item property: its ID and how it is shown and set.
struct itemproperty_info {
  const char* name;      // nullptr in the row that ends the table
  uint16_t type_code;    // 3 number, 5 text
  uint16_t value_class;  // 7 number rows, 0 text rows
  uint16_t id;           // the script's code of the property (1801..1834)
  uint16_t reserved;
  uint16_t option_flag;  // can be set from an option string (no row is)
  uint32_t read_only;    // setting is refused with a message
  uint32_t yes_no;       // a switch shown as Yes/No
  uint32_t enabled;      // the row has a handler
};

// The row of that name (without regard to case), or nullptr.
const property_info* FindChunkProperty(const char* name);
const itemproperty_info* FindItemProperty(const char* name);

// The rows in ascending order of name (without regard to case), followed by
// the ending row.
std::span<const property_info> ChunkPropertyTable();
std::span<const itemproperty_info> ItemPropertyTable();
