// Reading views for collections: the batched read in view order that the
// collection export uses, and the columns of a view's design.
#pragma once
#include <cstdint>

#include "collection/collection_node.h"
#include "platform/types.h"

class RAZAviZiredod;
class KavelCollection;

// One kept column of a view, in view order.
struct view_column {
  char item_name[64];
  char title[64];
  char* formula;   // formula text, when asked for and the column has one
  char* constant;  // constant value as text, when asked for and the column has one
  uint16_t width;  // display width as stored, times 4
  uint32_t font;
  uint32_t categorized;
  uint32_t values_as_links;
  uint16_t column_number;  // 0 for the first kept column
  view_column* next;
};

// The table-level facts of a view.
struct view_format {
  uint32_t title_font;
  uint32_t has_extended_colours;
  uint16_t background;
  uint16_t alternate_background;
  uint8_t background_value[6];
  uint8_t alternate_background_value[6];
  uint8_t header_background_value[6];
  uint16_t table_flags;
};

// Opens the view (of the category `key` when given) and reads the first
// batch into a zero-filled iterator. 0; 257 for a missing argument; 1028
// when the key matches nothing (the view is closed again); else the
// platform's status.
[[nodiscard]] plat::STATUS OpenViewForExport(RAZAviZiredod* session, view_iterator* iterator, plat::DBHANDLE db,
                               const char* view_name, const char* key, uint32_t limit);
// The next node of the collection in view order, or null at the end.
kavel_collection* ReadNextViewEntry(RAZAviZiredod* session, view_iterator* iterator,
                                    KavelCollection* collection);
// Closes the iterator's view and clears its counters; 0.
[[nodiscard]] plat::STATUS CloseViewCollection(view_iterator* iterator);

// The columns of the view (from the session's pool; FreeViewColumns), with
// their formulas and constants when asked for, or null; *shortage, when
// given, is 263 when memory was short while they were read, else 0.
view_column* ReadViewColumns(RAZAviZiredod* session, plat::DBHANDLE db, const char* view_name,
                             view_format* format, int with_formulas, int skip_first_categorized,
                             plat::STATUS* shortage = nullptr);
void FreeViewColumns(RAZAviZiredod* session, view_column* first);
// The same columns from a "$ViewFormat" value in hand (after its type word):
// 0 and the list (*stored_columns: the columns the value declares); 1332
// for a version or view class not read here (calendar views), 1027 for a
// value cut short within its columns, 263 without memory.
[[nodiscard]] plat::STATUS DecodeViewColumns(RAZAviZiredod* session, const uint8_t* value, uint32_t length,
                               view_format* format, int with_formulas, int skip_first_categorized,
                               view_column** first, uint32_t* stored_columns);

// Shows a message about a view: the format filled with the product name and
// the name (when given), cut between whole characters to the size of a
// message.
void ShowViewMessage(RAZAviZiredod* session, const char* format, const char* name);
