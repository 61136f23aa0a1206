// Counting a table's rows and columns, its cell grid of merged areas and
// the look-up of a cell's records in the table's skeleton.
#include <cstdlib>
#include <cstring>

#include "html/import/import_context.h"
#include "html/import/node_helpers.h"
#include "html/import/rendered_tables.h"
#include "html/import/table_state.h"
#include "html/parser/parser.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

bool IsCell(const html_node* node) { return IsElementOf(node, g_tags.td) || IsElementOf(node, g_tags.th); }
bool IsRowGroup(const html_node* node) {
  return IsElementOf(node, g_tags.tbody) || IsElementOf(node, g_tags.thead) || IsElementOf(node, g_tags.tfoot);
}

// The rows of a table in order: row groups are entered, colgroup and
// nested tables passed over.
// Rows the read-back takes (label and header rows of the renderer's tabbed
// and caption tables) are passed over too.
class RowWalk {
 public:
  RowWalk(html_node* first, const html_import_context* import) : node_(first), import_(import) {}
  html_node* Next() {
    while (node_ || resume_) {
      if (!node_) {
        node_ = resume_;
        resume_ = nullptr;
        continue;
      }
      html_node* here = node_;
      node_ = node_->next;
      if (IsRowGroup(here) && !resume_) {
        resume_ = node_;
        node_ = here->first_child;
        continue;
      }
      if (IsElementOf(here, g_tags.tr) && !IsReadBackRow(import_, import_->table_level, here)) return here;
    }
    return nullptr;
  }

 private:
  html_node* node_;
  const html_import_context* import_;
  html_node* resume_ = nullptr;
};

struct RowCells {
  uint8_t smallest_row_span = 0;
  uint8_t largest_row_span = 0;
  int cells = 0;  // columns the row's cells take
};

RowCells CountRowCells(html_node* first) {
  RowCells row;
  for (html_node* node = first; node; node = node->next) {
    if (IsElementOf(node, g_tags.tr)) break;
    if (!IsCell(node)) continue;
    row.cells += CellSpan(node, "colspan");
    const char* rowspan = GetAttributeValue(node, "rowspan");
    const long span = rowspan ? std::strtol(rowspan, nullptr, 10) : 0;
    if (span > 0) {
      const uint8_t value = uint8_t(span > 255 ? 255 : span);
      if (!row.smallest_row_span || value < row.smallest_row_span) row.smallest_row_span = value;
      if (value > row.largest_row_span) row.largest_row_span = value;
    } else {
      row.smallest_row_span = 1;
    }
  }
  if (!row.smallest_row_span) row.smallest_row_span = 1;
  if (!row.largest_row_span) row.largest_row_span = 1;
  return row;
}

// A row whose only child is an empty element.
bool IsEmptyFillerRow(const html_node* row) {
  const html_node* child = row->first_child;
  return child && !child->next && child->type != TextNode && !child->first_child;
}

// Positions of the grid row before `column` (the bound grows with every
// covered one) that areas of rows above reach down into: those whose place
// in the row above is not the last row of its area. An area that starts in
// this row covers none of them (its cells take their own columns).
int CoveredBefore(const table_grid& grid, int row, int column) {
  if (row <= 0 || row >= kGridRows) return 0;
  int covered = 0;
  for (int j = 0; j <= column + covered && j < kGridColumns; ++j)
    if (grid.cells[row - 1][j].flags & kGridUnderRowSpan) ++covered;
  return covered;
}

bool InGrid(int row, int column) { return row >= 0 && row < kGridRows && column >= 0 && column < kGridColumns; }

// A row span ends at the table's last row (`rows` counted, 0: not known):
// the area's cell record, where its content goes, is there.
uint8_t RowSpanWithin(int rows, int row, uint8_t span) {
  if (rows <= 0 || row >= rows || row + span <= rows) return span;
  return uint8_t(rows - row);
}

void MarkArea(table_grid& grid, int row, int column, int row_span, int column_span) {
  if (InGrid(row, column)) grid.cells[row][column].flags |= kGridAreaStart;
  const int last_row = row + row_span - 1, last_column = column + column_span - 1;
  if (InGrid(last_row, last_column)) {
    grid.cells[last_row][last_column].column_span = uint8_t(column_span);
    grid.cells[last_row][last_column].row_span = uint8_t(row_span);
  }
  for (int i = row; i <= last_row && i < kGridRows; ++i)
    for (int j = column; j < last_column && j < kGridColumns; ++j)
      if (!(grid.cells[i][j].flags & kGridUnderRowSpan)) grid.cells[i][j].flags |= kGridUnderColumnSpan;
  if (row_span <= 1) return;
  for (int i = row; i < last_row && i < kGridRows; ++i)
    for (int j = column; j <= last_column && j < kGridColumns; ++j) {
      grid.cells[i][j].flags |= kGridUnderRowSpan;
      grid.cells[i][j].flags &= uint16_t(~kGridUnderColumnSpan);
    }
}

bool IsTableBegin(uint16_t s) { return s == kSigTableBegin || s == kSigNestedTableBegin; }
bool IsTableEnd(uint16_t s) { return s == kSigTableEnd || s == kSigNestedTableEnd; }
bool IsTableCell(uint16_t s) { return s == kSigTableCell || s == kSigNestedTableCell; }

// From `from` (a record at depth 0 before the table's begin, or a cell
// record at depth 1), the depth-1 cell record at the grid place.
cdrecord_info* FindCellRecord(cdrecord_info* from, int depth, uint8_t row, uint8_t column) {
  for (cdrecord_info* node = from; node; node = node->next) {
    const uint16_t s = node->record_type;
    if (IsTableBegin(s)) ++depth;
    else if (IsTableEnd(s) && --depth <= 0) return nullptr;
    else if (depth == 1 && IsTableCell(s) && node->record_length >= 4 && node->data[2] == row &&
             node->data[3] == column)
      return node;
  }
  return nullptr;
}

// The last record of the cell's records: before the next cell or the end
// of the table at its own depth.
cdrecord_info* LastRecordOfCell(cdrecord_info* cell) {
  int depth = 1;
  cdrecord_info* last = cell;
  for (cdrecord_info* node = cell->next; node; node = node->next) {
    const uint16_t s = node->record_type;
    if (depth == 1 && (IsTableCell(s) || IsTableEnd(s))) break;
    if (IsTableBegin(s)) ++depth;
    else if (IsTableEnd(s)) --depth;
    last = node;
  }
  return last;
}

// The row's index among the table's rows, counted on from the row placed
// last when that is the row before it.
int RowIndex(const html_import_context* import, import_table_state* tables, int level, html_node* tr) {
  const auto counts = [&](html_node* node) {
    return IsElementOf(node, g_tags.tr) && !IsReadBackRow(import, level, node);
  };
  int row = 0;
  html_node* before = tr->previous;
  while (before && !counts(before)) before = before->previous;
  if (before && before == tables->last_row_node[level]) {
    row = tables->last_row_index[level] + 1;
  } else if (tr != tables->last_row_node[level]) {
    for (html_node* node = tr->previous; node; node = node->previous)
      if (counts(node)) ++row;
    if (IsRowGroup(tr->parent))
      for (html_node* group = tr->parent->previous; group; group = group->previous)
        if (IsRowGroup(group))
          for (html_node* node = group->first_child; node; node = node->next)
            if (counts(node)) ++row;
  } else {
    row = tables->last_row_index[level];
  }
  tables->last_row_node[level] = tr;
  tables->last_row_index[level] = row;
  return row;
}

// The columns the cells before the cell take, counted on the same way.
int ColumnIndex(import_table_state* tables, int level, html_node* cell) {
  html_node* before = cell->previous;
  while (before && !IsCell(before)) before = before->previous;
  int column = 0;
  if (before && before == tables->last_cell_node[level]) {
    column = tables->last_cell_column[level] + CellSpan(before, "colspan");
  } else if (cell == tables->last_cell_node[level]) {
    column = tables->last_cell_column[level];
  } else {
    for (html_node* node = cell->previous; node; node = node->previous)
      if (IsCell(node)) column += CellSpan(node, "colspan");
  }
  tables->last_cell_node[level] = cell;
  tables->last_cell_column[level] = column;
  return column;
}

}  // namespace

import_table_state* ImportTables(html_import_context* import) {
  if (!import->tables) {
    import->tables = static_cast<import_table_state*>(std::calloc(1, sizeof(import_table_state)));
    if (!import->tables) LogOutOfMemory(__LINE__, __FILE__);
  }
  return import->tables;
}

void ReleaseImportTables(html_import_context* import) {
  std::free(import->tables);
  import->tables = nullptr;
}

void RetargetTableRecords(html_import_context* import, const cdrecord_info* from, cdrecord_info* to) {
  import_table_state* tables = import->tables;
  if (!tables || !from) return;
  for (int level = 0; level < kTableLevels; ++level)
    for (cdrecord_info** kept : {&tables->saved_insertion[level], &tables->table_end[level], &tables->last_cell[level]})
      if (*kept == from) *kept = to;
}

uint8_t CellSpan(const html_node* cell, const char* name) {
  const char* value = GetAttributeValue(cell, name);
  const long span = value && *value ? std::strtol(value, nullptr, 10) : 1;
  return uint8_t(span < 1 ? 1 : span > 255 ? 255 : span);
}

void CountTableRowsAndColumns(html_import_context* import, html_node* first, uint8_t* rows, uint8_t* columns) {
  int row_count = 0, column_count = 1, to_skip = 0;
  RowWalk walk(first, import);
  while (html_node* row = walk.Next()) {
    if (to_skip > 0 && IsEmptyFillerRow(row)) {
      --to_skip;
      continue;
    }
    const RowCells cells = CountRowCells(row->first_child);
    row_count += cells.smallest_row_span;
    to_skip = cells.smallest_row_span - 1;
    if (cells.cells > column_count) column_count = cells.cells;
    if (row_count >= kTableRowsMax) break;
  }
  *rows = uint8_t(row_count > kTableRowsMax ? kTableRowsMax : row_count);
  *columns = uint8_t(column_count > kTableColumnsMax ? kTableColumnsMax : column_count);
}

void FillTableSpanGrid(html_import_context* import, html_node* first) {
  import_table_state* tables = ImportTables(import);
  if (!tables || import->table_level < 0 || import->table_level >= kTableLevels) return;
  table_grid& grid = tables->grids[import->table_level];
  RowWalk walk(first, import);
  for (int row = 0; row < kGridRows; ++row) {
    html_node* tr = walk.Next();
    if (!tr) break;
    int column = 0;
    for (html_node* cell = tr->first_child; cell && column < kGridColumns; cell = cell->next) {
      if (!IsCell(cell)) continue;
      const uint8_t column_span = CellSpan(cell, "colspan");
      const uint8_t row_span = RowSpanWithin(tables->rows, row, CellSpan(cell, "rowspan"));
      if (column_span > 1 || row_span > 1) {
        const int start = column + CoveredBefore(grid, row, column);
        MarkArea(grid, row, start, row_span, column_span);
      }
      column += column_span;
    }
  }
}

cdrecord_info* LocateCellRecord(html_node* cell, html_import_context* import, uint8_t* row_out,
                                uint8_t* column_out) {
  html_node* tr = cell ? cell->parent : nullptr;
  if (!IsElementOf(tr, g_tags.tr) || !IsCell(cell)) return nullptr;
  html_node* table = tr->parent;
  if (table && !IsElementOf(table, g_tags.table)) table = table->parent;
  if (!IsElementOf(table, g_tags.table)) return nullptr;
  import_table_state* tables = ImportTables(import);
  const int level = import->table_level;
  if (!tables || level < 1 || level >= kTableLevels) return nullptr;
  const int row = RowIndex(import, tables, level, tr);
  const int column = ColumnIndex(tables, level, cell);
  const int target_row = row + RowSpanWithin(tables->level_rows[level], row, CellSpan(cell, "rowspan")) - 1;
  const int target_column = column + CellSpan(cell, "colspan") - 1 + CoveredBefore(tables->grids[level], row, column);
  const bool placed = target_row < kTableRowsMax && target_column < kTableColumnsMax;
  if (row_out || column_out) {
    if (row_out) *row_out = placed ? uint8_t(target_row) : 0xFF;
    if (column_out) *column_out = placed ? uint8_t(target_column) : 0xFF;
    return nullptr;
  }
  if (!placed || !table->import_record) return nullptr;
  // Cells are met in order: go on from the cell found last when it stands
  // before this one in the same table.
  cdrecord_info* found = nullptr;
  cdrecord_info* last = tables->last_cell[level];
  if (last && last->record_length >= 4 &&
      (last->data[2] < target_row || (last->data[2] == target_row && last->data[3] <= target_column)))
    found = FindCellRecord(last, 1, uint8_t(target_row), uint8_t(target_column));
  if (!found) found = FindCellRecord(table->import_record, 0, uint8_t(target_row), uint8_t(target_column));
  if (!found) return nullptr;
  tables->last_cell[level] = found;
  return LastRecordOfCell(found);
}
