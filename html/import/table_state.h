// The tables of an HTML import: the cell grid of each nesting level (which
// positions a merged area covers and where its spans are kept), the column
// widths, and what the walk keeps per level while it is inside a table.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/types.h"

struct cdrecord_info;
struct html_import_context;
struct html_node;
struct rtaction_info;

inline constexpr int kTableLevels = 10;    // level 0 (outside) to 9
inline constexpr int kGridRows = 256;
inline constexpr int kGridColumns = 64;
// A table holds at most this many rows and columns; cells beyond are not
// given a place (their content joins the cell before).
inline constexpr int kTableRowsMax = 255;
inline constexpr int kTableColumnsMax = kGridColumns;
inline constexpr uint16_t kFullTableWidth = 17280;  // twips
inline constexpr uint16_t kCellGap = 45;            // twips between two cells

// Grid flags of a position.
enum : uint16_t {
  kGridAreaStart = 2,       // the first position of a merged area
  kGridUnderColumnSpan = 4, // every column of a horizontal merge but its last
  kGridUnderRowSpan = 8,    // every row of a vertical merge but its last
};

struct table_grid_cell {
  uint8_t column_span;  // kept at the last row and column of a merged area
  uint8_t row_span;
  uint16_t flags;
};
struct table_grid {
  table_grid_cell cells[kGridRows][kGridColumns];
};

struct import_table_state {
  table_grid grids[kTableLevels];
  uint16_t table_width[kTableLevels];
  uint16_t column_widths[kTableLevels][kGridColumns];
  uint16_t saved_pab[kTableLevels];            // the paragraph ID in force when the table began
  cdrecord_info* saved_insertion[kTableLevels];
  cdrecord_info* table_end[kTableLevels];
  // The cell record found last at each level and its place: the next cell
  // of the same table is looked for from there on.
  cdrecord_info* last_cell[kTableLevels];
  // The row and the cell placed last at each level, with their row and
  // column: the next ones count on from them.
  html_node* last_row_node[kTableLevels];
  int last_row_index[kTableLevels];
  html_node* last_cell_node[kTableLevels];
  int last_cell_column[kTableLevels];
  uint8_t rows;
  uint8_t columns;
  uint8_t level_rows[kTableLevels];            // the rows counted for each level's table
  int32_t full_width;                          // the table being converted is "100%" wide
  // The caller gave the import no options: the options the table converts
  // with hold only the table's own border words.
  int32_t without_caller_options;
  int32_t fixed_width;
  uint16_t default_border;                     // the current cell's default border width
  // The renderer's own tables, recognised when the level's table began: a
  // tabbed table, a caption table, a click-forward table.
  uint8_t tabbed[kTableLevels];
  uint8_t caption[kTableLevels];
  uint8_t click[kTableLevels];
};

// The import's table state, made at its first table; null when memory runs
// out (logged).
import_table_state* ImportTables(html_import_context* import);
void ReleaseImportTables(html_import_context* import);
// The records the table state keeps (each level's saved insertion point,
// table end and last cell) that are `from` become `to`: a record leaving
// the import's list leaves no reference behind.
void RetargetTableRecords(html_import_context* import, const cdrecord_info* from, cdrecord_info* to);

// A cell's colspan or rowspan attribute: 1 when missing, empty or below 1;
// at most 255.
uint8_t CellSpan(const html_node* cell, const char* name);
// Counts the rows (at most 255) and columns (1 to 64) of a table from its
// first row-level node.
void CountTableRowsAndColumns(html_import_context* import, html_node* first, uint8_t* rows, uint8_t* columns);
// Fills the grid of the current level from the table's row-level nodes;
// positions outside the grid are never written.
void FillTableSpanGrid(html_import_context* import, html_node* first);
// Column widths of the current level (its table width set first).
void ComputeColumnWidths(html_import_context* import, html_node* table, uint8_t columns);
// With `row` or `column` given: the cell's grid row and column (null is
// returned; 0xFF when it cannot be placed). With neither: the record after
// which the cell's content goes, or null.
cdrecord_info* LocateCellRecord(html_node* cell, html_import_context* import, uint8_t* row, uint8_t* column);

// The cell records of the same table before this one that its merged area
// covers.
std::vector<cdrecord_info*> SpannedCellRecords(cdrecord_info* cell);
// The cell's background records behind its content (an image by name, a
// background style, a cell colour record) and its colour, carried over to
// the cells its merged area covers.
// Whether any CSS can give a cell, and its row, a value: the look-ups on
// one that none can reach are skipped.
struct CellReach {
  bool cell;
  bool row;
};
[[nodiscard]] plat::STATUS WriteCellBackground(html_import_context* import, html_node* cell, html_node* row,
                                               html_node* table, CellReach reach, cdrecord_info* record);

// Writes the table's record skeleton; the first failure of its records.
[[nodiscard]] plat::STATUS ConvertTable(uint8_t columns, uint8_t rows, html_import_context* import,
                                        rtaction_info* context, html_node* table, int32_t depth);

// The import's option text holds the key (whole key, no case).
bool ImportOptionGiven(const html_import_context* import, const char* key);
