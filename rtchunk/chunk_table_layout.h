// A new table's column layout as a value, and the table appended over it:
// the layout is lent to the session's table fields (SessionGlobals) only for
// the request that builds the table.
#pragma once
#include <cstdint>

#include "session/session.h"

class KavelRTChunk;
class RAZAviZiredod;

// The number of column texts a layout carries.
inline constexpr int kTableColumnTexts = 20;

// A new table has 1 to 255 rows and 1 to 64 columns.
inline constexpr uint16_t kTableMaxRows = 255;
inline constexpr uint16_t kTableMaxColumns = kTableLayoutColumns;
constexpr bool TableSizeFits(uint16_t rows, uint16_t columns) {
  return rows >= 1 && rows <= kTableMaxRows && columns >= 1 && columns <= kTableMaxColumns;
}

// The width of the table and of each column (twips), each column's
// fixed-width flag, and the option texts of the first columns (null where a
// column has none; they stay whoever built the layout's).
struct TableColumnLayout {
  uint16_t table_width;
  uint16_t widths[kTableLayoutColumns];
  uint16_t fixed[kTableLayoutColumns];
  char* texts[kTableColumnTexts];
};

// How the "Width=" of a column's option text reads: the unit of a value
// that names none, pixels per inch, and the width (twips) a percentage is
// of.
enum class ColumnWidthUnit : uint8_t { kInches, kPixels, kPercent };
struct ColumnWidthRules {
  uint32_t pixel_multiplier;
  ColumnWidthUnit default_unit;
  double percent_of;
};
// The rules a table's option text sets: "PixelMultiplier=" (1 to 999, else
// 96) and "DefaultWidthUnit=" ("px" or "%", else inches).
ColumnWidthRules ReadColumnWidthRules(RAZAviZiredod* session, const char* properties, double percent_of);

// The room a copy of a column's option text keeps behind the text for the
// width attribute that ApplyColumnWidth adds.
inline constexpr uint32_t kColumnWidthAttributeRoom = 60;

// A column's width (twips) and fixed flag from the "Width=" of its option
// text: "px" (any case) in the value reads pixels, "%" percent, else the
// rules' unit; a value of 0 or less gives a fixed width, and a width past
// what a column holds stops at its largest. A pixel or percent width adds
// the cell attribute " CellHTMLOther=\"width='N'\"" (N whole, at most the
// largest 32-bit number) to `copy` (may be null), which has
// kColumnWidthAttributeRoom bytes of room behind its text. A text without
// "Width=", or whose value is no finite number, leaves width and flag as
// they are: false.
bool ApplyColumnWidth(RAZAviZiredod* session, const ColumnWidthRules& rules, const char* column_text, char* copy,
                      uint16_t* width, uint16_t* fixed);

// Lends the layout to the session for one request: the table width, every
// column's width and flag, and the texts in the cell text slots.
void LendTableLayout(SessionGlobals* g, const TableColumnLayout& layout);
// Takes the lent texts back out of the cell text slots (without freeing
// them); the widths stay as they were lent.
void TakeBackTableLayout(SessionGlobals* g);

// Appends (or, with the chunk's append flag 0, inserts) a table of that
// many rows and columns over the layout; `fit` sets the table to fit the
// window. The status.
[[nodiscard]] uint16_t AppendTableOverLayout(KavelRTChunk* chunk, uint16_t rows, uint16_t columns, int fit,
                                             const char* properties, const TableColumnLayout& layout);
