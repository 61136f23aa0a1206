// Look-ups over constant tables: the MIME type of a file extension, the
// target-property names of the element types, and the internal property
// tables of the chunk and of the item.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

// ---- MIME types by extension

struct mimetype_info {
  const char* extension;  // nullptr in the row that ends the table
  const char* mime_type;
};

// The MIME type of a file name's extension (the text behind its last ".",
// or the whole text when that is empty); "application/octet-stream" when the
// extension is not in the table or there is no text.
const char* MimeTypeFromExtension(const char* name);

// The 222 pairs in ascending order of extension (without regard to case),
// followed by the ending row.
std::span<const mimetype_info> MimeTypeTable();

// ---- target-property names of element types

// The index of name in the type's target-property list (without regard to
// case); the list's length when the name is empty, missing or not listed,
// and 0 for a type without a list.
uint16_t FindPropertyValueIndex(int type, const char* name);

// The name at index in the type's list; nullptr when the index is not below
// the list's length, the slot has no name, or the type has no list.
const char* GetPropertyValueName(int type, uint16_t index);

// ---- internal property tables

// A chunk property: where its answer is found (kind), its ID and the actions
// that read and write it.
struct chunkproperty_info {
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
  uint16_t id;           // 1801..1834
  uint16_t reserved;
  uint16_t option_flag;  // can be set from an option string (no row is)
  uint32_t read_only;    // setting is refused with a message
  uint32_t yes_no;       // a switch shown as Yes/No
  uint32_t enabled;      // the row has a handler
};

// The row of that name (without regard to case), or nullptr.
const chunkproperty_info* FindChunkProperty(const char* name);
const itemproperty_info* FindItemProperty(const char* name);

// The rows in ascending order of name (without regard to case), followed by
// the ending row.
std::span<const chunkproperty_info> ChunkPropertyTable();
std::span<const itemproperty_info> ItemPropertyTable();
