// View design notes: column formulas as an item list, and whole view notes
// written from a description of their columns.
#pragma once
#include <cstdint>

#include "platform/types.h"

class RAZAviZiredod;

// The view's columns as the item list of an export: item names, formulas
// with "=" and a result name, constants in double quotes, separated by ",".
// Nothing is written for a capacity below 32. 0, also when the view cannot
// be read (the list stays empty); 263 when memory is short for its columns.
[[nodiscard]] plat::STATUS BuildColumnFormulas(RAZAviZiredod* session, plat::DBHANDLE db, const char* view_name,
                                 char* output, uint32_t capacity, int skip_quoted,
                                 int skip_first_categorized);

// One column of a view note to write.
struct view_note_column {
  const char* item_name;  // null or empty: "Item%d"
  const char* title;
  const char* formula;    // null or empty: the column shows its item
  uint16_t width;         // display width in characters
  int sorted;
  int categorized;
  int descending;
  // Left zero by callers that want a text column in the default font.
  uint32_t font_id = 0;   // 0: 10 points, the first face
  uint16_t flags2 = 0;    // the column's second flags word
  int number = 0;         // a number column: data type number, two digits shown
};

// What the view note holds for the whole view beside its columns.
struct view_note_table {
  uint32_t title_font = 0;   // font IDs; 0 leaves the field zero
  uint32_t totals_font = 0;
  uint8_t header_lines = 0;  // lines of the column titles; 0 leaves one
};

// Writes a view note: "$TITLE", "$Formula" (the selection formula with the
// column formulas as summary items), "$ViewFormat" and "$Collation" (one key
// per sorted column), and stores it. 0 and its note ID, 257 for a missing
// argument, 563 when "$ViewFormat" would outgrow the 65,406-byte block it is
// read back in, or the status of a formula that does not compile or the store.
// The table (may be null) gives the view's own fonts and title lines.
[[nodiscard]] plat::STATUS CreateViewNote(RAZAviZiredod* session, plat::DBHANDLE db, const char* title,
                            const char* selection, const view_note_column* columns, uint16_t column_count,
                            plat::NOTEID* note_id, const view_note_table* table = nullptr);
