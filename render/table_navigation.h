// Walks over the records of a table and small tests of its cells, for the
// table renderer and the border-class pass of the head.
//
// A table lies flat in the record list: its begin (163, or 207 inside a
// cell), then per cell a cell record (164 / 208) followed by the cell's
// content, which may hold whole nested tables, and its end (165 / 209). The
// walks count nested begins and ends and pass over what lies inside nested
// tables. Every function only reads; fields a short record lacks read as 0.
// The context argument is not used by the walks and may be null.
#pragma once
#include <cstdint>

#include "render/render_context.h"

struct cdrecord_info;

// Side masks of a cell's border widths (the 4-bit fields of the cell's
// border word).
inline constexpr uint16_t kBorderSideLeft = 0x000F;
inline constexpr uint16_t kBorderSideRight = 0x00F0;
inline constexpr uint16_t kBorderSideTop = 0x0F00;
inline constexpr uint16_t kBorderSideBottom = 0xF000;

// The fields of a cell record the walks read, 0 where the record is short.
struct table_cell_view {
  int row = 0;          // from 0
  int column = 0;       // from 0
  uint8_t flags = 0;
  int row_span = 0;
  int column_span = 0;
};
table_cell_view ReadTableCell(const cdrecord_info* cell);

// The cell's border width on one side (a side mask above): from its border
// word when the cell has flag kBordersInWord, else from its border byte. 0
// for another mask or a record that is not a cell.
int CellBorderWidth(const cdrecord_info* cell, uint16_t side_mask);

// The next cell record or table end of the cell's own table after the cell,
// nested tables passed over; null when `cell` is not a cell record or the list
// ends first.
cdrecord_info* NextCellRecord(const render_info* context, const cdrecord_info* cell);
// The previous cell record or table begin of the record's own table, nested
// tables passed over. The record must be a cell, or a table end when
// `from_table_end` is set; else (or when the list starts first) null.
cdrecord_info* PreviousCellRecord(const render_info* context, const cdrecord_info* record,
                                  int from_table_end);
// The end (165 or 209) of the cell's table, stepped to with NextCellRecord;
// null when `cell` is not a cell or there is no end.
cdrecord_info* FindTableEnd(const render_info* context, const cdrecord_info* cell);
// For a cell under a span (flag 0x04 or 0x08): the later cell of the same
// table whose spanned block starts at the cell's row and column. The cell
// itself when it lies under no span; null when it is not a cell or no such
// cell comes before the table end.
cdrecord_info* FindSpanningCell(const render_info* context, const cdrecord_info* cell);
// 1 when both are cells and either `a` is `b` with spans 1 and 1, or `b`
// spans more than one row or column and its block starts at a's row and
// column; else 0.
int CellSpanMatches(const render_info* context, const cdrecord_info* a, const cdrecord_info* b);
// 1 when the cell is the first cell of its row that is written, else 0.
int IsFirstVisibleCellInRow(const render_info* context, const cdrecord_info* cell);
// 1 when the cell is in column 0, lies under a span, and its row ends without
// meeting the cell that spans it from there; else 0.
int RowStartsHidden(const render_info* context, const cdrecord_info* cell);
// 0 when the cell has a neighbour on the side of `side_mask` whose width on
// the shared side differs from `width`; that width goes to `out_width` when
// given. 1 otherwise (no neighbour, equal widths, not a cell, another mask).
// With `resolve` set, a neighbour under a span is replaced by the cell that
// FindSpanningCell finds for it, when it finds one.
int CompareNeighbourCellBorder(const render_info* context, const cdrecord_info* cell,
                               uint16_t side_mask, int width, int* out_width, int resolve);
// The four border widths of a cell, each as CellBorderWidth reads it.
struct cell_borders {
  uint16_t left = 0, right = 0, top = 0, bottom = 0;
};
cell_borders CellBorders(const cdrecord_info* cell);
// The same, the left and (column span 1) bottom widths replaced by the
// neighbour's where they differ, a neighbour under a span by the cell that
// spans it: the widths a cell is written with, and its border class's key.
cell_borders ResolvedCellBorders(const render_info* context, const cdrecord_info* cell);
// The same, kept for the rest of the context's run so that ResolvedCellBorders
// answers it without walking the table again: for the cells of the records
// the run renders, which stay as they are until FreeCellBorderMemo ends the
// run.
cell_borders ResolveAndKeepCellBorders(render_info* context, const cdrecord_info* cell);
void FreeCellBorderMemo(render_info* context);
// 1 when every column below the pre-table record's column count (at most 64)
// has its sizing bit set; 0 when a bit is missing, or when there is no record
// or it is too short to hold its column count. `length` is the record's
// length, header included.
int AllColumnBitsSet(const uint8_t* pretable, uint32_t length);
// From `first` (the record after a cell record) through the cell's own
// content, nested tables passed over: the first flag word with bit 0x1
// (column header) or 0x2 (row header) of the data-flags records (87) for
// paragraph references; 0 when none.
uint32_t FindCellDataFlags(const cdrecord_info* first);
