// Table walks and cell tests over the record list; they only read.
#include "render/table_navigation.h"

#include <algorithm>
#include <new>
#include <vector>

#include "richtext/records/records.h"

namespace {

// The deepest nesting FindCellDataFlags follows below a cell's own content.
constexpr int kDeepestDataFlagsNesting = 9;

uint8_t ByteAt(const cdrecord_info* r, uint32_t offset) {
  return r->data && r->record_length >= offset + 1 ? r->data[offset] : 0;
}

uint16_t WordAt(const cdrecord_info* r, uint32_t offset) {
  return r->data && r->record_length >= offset + 2 ? ReadWord(r->data + offset) : 0;
}

uint32_t DwordAt(const cdrecord_info* r, uint32_t offset) {
  return r->data && r->record_length >= offset + 4 ? ReadDword(r->data + offset) : 0;
}

bool IsCell(const cdrecord_info* r) { return r && IsTableCellSignature(r->record_type); }
bool IsBegin(const cdrecord_info* r) { return r && IsTableBeginSignature(r->record_type); }
bool IsEnd(const cdrecord_info* r) { return r && IsTableEndSignature(r->record_type); }

bool UnderSpan(const table_cell_view& c) { return (c.flags & table_cell::kSpanned) != 0; }
bool UnderColumnSpanOnly(const table_cell_view& c) {
  return (c.flags & table_cell::kUnderColumnSpan) && !(c.flags & table_cell::kMerged);
}
bool Spans(const table_cell_view& c) { return c.row_span > 1 || c.column_span > 1; }
// The block that `spanning` covers starts at the row and column of `at`.
bool BlockStartsAt(const table_cell_view& spanning, const table_cell_view& at) {
  return spanning.row - spanning.row_span + 1 == at.row &&
         spanning.column - spanning.column_span + 1 == at.column;
}

// The cell's four widths: shift of a side in the border word and the byte.
struct side_fields {
  uint16_t mask;
  int word_shift;
  int byte_shift;
};
constexpr side_fields kSides[] = {
    {kBorderSideLeft, 0, 0},
    {kBorderSideRight, 4, 2},
    {kBorderSideTop, 8, 4},
    {kBorderSideBottom, 12, 6},
};

uint16_t OppositeSide(uint16_t side_mask) {
  switch (side_mask) {
    case kBorderSideLeft: return kBorderSideRight;
    case kBorderSideRight: return kBorderSideLeft;
    case kBorderSideTop: return kBorderSideBottom;
    default: return kBorderSideTop;
  }
}

// The cell next to `cell` on the side, walking its table: null when there is
// none. Left and right stop at a cell of another row; top and bottom pass
// cells of other columns.
const cdrecord_info* NeighbourCell(const cdrecord_info* cell, uint16_t side_mask) {
  const int row = ByteAt(cell, table_cell::kRow);
  const int column = ByteAt(cell, table_cell::kColumn);
  const bool backward = side_mask == kBorderSideLeft || side_mask == kBorderSideTop;
  const bool same_row = side_mask == kBorderSideLeft || side_mask == kBorderSideRight;
  const int step = backward ? -1 : 1;
  // The cells of this table only: a nested table's records are passed by
  // their depth, and this table's own begin or end stops the walk.
  int depth = 0;
  for (const cdrecord_info* r = backward ? cell->prev : cell->next; r; r = backward ? r->prev : r->next) {
    const uint16_t signature = r->record_type;
    if (IsTableBeginSignature(signature) || IsTableEndSignature(signature)) {
      if (IsTableBeginSignature(signature) == backward) {
        if (depth == 0) return nullptr;
        --depth;
      } else {
        ++depth;
      }
      continue;
    }
    if (depth != 0 || !IsTableCellSignature(signature)) continue;
    const int r_row = ByteAt(r, table_cell::kRow);
    const int r_column = ByteAt(r, table_cell::kColumn);
    if (same_row) {
      if (r_row != row) return nullptr;
      if (r_column == column + step) return r;
    } else if (r_column == column && r_row == row + step) {
      return r;
    }
  }
  return nullptr;
}

// One earlier cell S of the walk of IsFirstVisibleCellInRow: 1 or 0 when it
// settles the answer, -1 to go on.
int JudgeEarlierCell(const table_cell_view& at, const cdrecord_info* earlier) {
  const table_cell_view s = ReadTableCell(earlier);
  if (s.row < at.row) return 1;
  bool hidden_vertically = (s.flags & table_cell::kMerged) != 0;
  if (hidden_vertically) {
    if (const cdrecord_info* p = FindSpanningCell(nullptr, earlier)) {
      const table_cell_view spanning = ReadTableCell(p);
      if (spanning.row + spanning.row_span == s.row + 1 &&
          spanning.column + spanning.column_span == s.column + 1)
        return 0;
      hidden_vertically = false;
    }
  }
  if (s.row_span > 1 && s.column + s.column_span - 1 < at.column) return -1;
  if (!(s.flags & table_cell::kUnderColumnSpan) && !hidden_vertically && s.row_span == 1) return 0;
  if (s.column != 0 && s.column_span > 1 && s.row_span < 2) return 0;
  return -1;
}

// The first flag word of a data-flags record with a header bit, 0 when none.
uint32_t HeaderFlagWord(const cdrecord_info* r) {
  const uint16_t count = WordAt(r, data_flags::kCount);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = data_flags::kWords + 4 * i;
    if (r->record_length < offset + 4) break;
    const uint32_t word = DwordAt(r, offset);
    if (word & (data_flags::kColumnHeader | data_flags::kRowHeader)) return word;
  }
  return 0;
}

}  // namespace

table_cell_view ReadTableCell(const cdrecord_info* cell) {
  table_cell_view v;
  if (!IsCell(cell)) return v;
  v.row = ByteAt(cell, table_cell::kRow);
  v.column = ByteAt(cell, table_cell::kColumn);
  v.flags = ByteAt(cell, table_cell::kFlags);
  // Older tables store spans of 0 for cells that span nothing: they count as 1.
  v.row_span = std::max(1, int(ByteAt(cell, table_cell::kRowSpan)));
  v.column_span = std::max(1, int(ByteAt(cell, table_cell::kColumnSpan)));
  return v;
}

int CellBorderWidth(const cdrecord_info* cell, uint16_t side_mask) {
  if (!IsCell(cell)) return 0;
  for (const side_fields& side : kSides) {
    if (side.mask != side_mask) continue;
    if (ByteAt(cell, table_cell::kFlags) & table_cell::kBordersInWord)
      return (WordAt(cell, table_cell::kBorderWidths) >> side.word_shift) & 0xF;
    return (ByteAt(cell, table_cell::kBorders) >> side.byte_shift) & 0x3;
  }
  return 0;
}

cdrecord_info* NextCellRecord(const render_info*, const cdrecord_info* cell) {
  if (!IsCell(cell)) return nullptr;
  int depth = 0;
  for (cdrecord_info* r = cell->next; r; r = r->next) {
    if (IsBegin(r)) {
      ++depth;
    } else if (IsEnd(r)) {
      if (depth == 0) return r;
      --depth;
    } else if (depth == 0 && IsCell(r)) {
      return r;
    }
  }
  return nullptr;
}

cdrecord_info* PreviousCellRecord(const render_info*, const cdrecord_info* record,
                                  int from_table_end) {
  if (!IsCell(record) && !(from_table_end && IsEnd(record))) return nullptr;
  int depth = 0;
  for (cdrecord_info* r = record->prev; r; r = r->prev) {
    if (IsEnd(r)) {
      ++depth;
    } else if (IsBegin(r)) {
      if (depth == 0) return r;
      --depth;
    } else if (depth == 0 && IsCell(r)) {
      return r;
    }
  }
  return nullptr;
}

cdrecord_info* FindTableEnd(const render_info* context, const cdrecord_info* cell) {
  if (!IsCell(cell)) return nullptr;
  cdrecord_info* r = NextCellRecord(context, cell);
  while (IsCell(r)) r = NextCellRecord(context, r);
  return r;  // a table end or null
}

cdrecord_info* FindSpanningCell(const render_info* context, const cdrecord_info* cell) {
  if (!IsCell(cell)) return nullptr;
  const table_cell_view hidden = ReadTableCell(cell);
  // The list's nodes are never const: the parameter is, as the walk only reads.
  if (!UnderSpan(hidden)) return const_cast<cdrecord_info*>(cell);
  for (cdrecord_info* s = NextCellRecord(context, cell); IsCell(s); s = NextCellRecord(context, s)) {
    const table_cell_view v = ReadTableCell(s);
    if (Spans(v) && BlockStartsAt(v, hidden)) return s;
  }
  return nullptr;
}

int CellSpanMatches(const render_info*, const cdrecord_info* a, const cdrecord_info* b) {
  if (!IsCell(a) || !IsCell(b)) return 0;
  const table_cell_view va = ReadTableCell(a), vb = ReadTableCell(b);
  if (a == b && va.row_span == 1 && va.column_span == 1) return 1;
  return Spans(vb) && BlockStartsAt(vb, va) ? 1 : 0;
}

int IsFirstVisibleCellInRow(const render_info* context, const cdrecord_info* cell) {
  if (!IsCell(cell)) return 0;
  const table_cell_view at = ReadTableCell(cell);
  if (at.column == 0) return 1;
  for (const cdrecord_info* s = PreviousCellRecord(context, cell, 0); IsCell(s);
       s = PreviousCellRecord(context, s, 0)) {
    const int answer = JudgeEarlierCell(at, s);
    if (answer >= 0) return answer;
  }
  return 1;  // the table begin, or the start of the list
}

int RowStartsHidden(const render_info* context, const cdrecord_info* cell) {
  if (!IsCell(cell)) return 0;
  const table_cell_view at = ReadTableCell(cell);
  if (at.column != 0 || !UnderSpan(at)) return 0;
  bool have_candidate = UnderColumnSpanOnly(at);
  table_cell_view candidate = at;
  for (const cdrecord_info* r = NextCellRecord(context, cell); IsCell(r); r = NextCellRecord(context, r)) {
    const table_cell_view s = ReadTableCell(r);
    if (s.row > at.row) return 1;
    if (!have_candidate && UnderColumnSpanOnly(s)) {
      have_candidate = true;
      candidate = s;
    }
    if (Spans(s) && (!have_candidate || BlockStartsAt(s, candidate))) return 0;
    if (s.column_span > 1) have_candidate = false;
  }
  return 0;  // the table end
}

int CompareNeighbourCellBorder(const render_info* context, const cdrecord_info* cell,
                               uint16_t side_mask, int width, int* out_width, int resolve) {
  if (!IsCell(cell)) return 1;
  if (side_mask != kBorderSideLeft && side_mask != kBorderSideRight && side_mask != kBorderSideTop &&
      side_mask != kBorderSideBottom)
    return 1;
  const table_cell_view at = ReadTableCell(cell);
  if ((side_mask == kBorderSideLeft && at.column == 0) || (side_mask == kBorderSideTop && at.row == 0))
    return 1;
  const cdrecord_info* neighbour = NeighbourCell(cell, side_mask);
  if (!neighbour) return 1;
  if (resolve && UnderSpan(ReadTableCell(neighbour))) {
    if (const cdrecord_info* spanning = FindSpanningCell(context, neighbour)) neighbour = spanning;
  }
  const int neighbour_width = CellBorderWidth(neighbour, OppositeSide(side_mask));
  if (neighbour_width == width) return 1;
  if (out_width) *out_width = neighbour_width;
  return 0;
}

cell_borders CellBorders(const cdrecord_info* cell) {
  cell_borders b;
  b.left = static_cast<uint16_t>(CellBorderWidth(cell, kBorderSideLeft));
  b.right = static_cast<uint16_t>(CellBorderWidth(cell, kBorderSideRight));
  b.top = static_cast<uint16_t>(CellBorderWidth(cell, kBorderSideTop));
  b.bottom = static_cast<uint16_t>(CellBorderWidth(cell, kBorderSideBottom));
  return b;
}

// By the cell's record number, the record itself beside its widths: a number
// the memo holds for another record (of another list) is not an answer.
struct cell_border_memo {
  struct kept {
    const cdrecord_info* cell = nullptr;
    cell_borders borders;
  };
  std::vector<kept> by_number;

  const kept* Find(const cdrecord_info* cell) const {
    const uint32_t n = cell->record_number;
    return n < by_number.size() && by_number[n].cell == cell ? &by_number[n] : nullptr;
  }
};

namespace {

cell_borders ComputeResolvedCellBorders(const render_info* context, const cdrecord_info* cell) {
  cell_borders b = CellBorders(cell);
  int other = 0;
  if (CompareNeighbourCellBorder(context, cell, kBorderSideLeft, b.left, &other, 1) == 0)
    b.left = static_cast<uint16_t>(other);
  if (ReadTableCell(cell).column_span <= 1 &&
      CompareNeighbourCellBorder(context, cell, kBorderSideBottom, b.bottom, &other, 1) == 0)
    b.bottom = static_cast<uint16_t>(other);
  return b;
}

// Numbers past this are not those of a list built in order: not kept.
constexpr uint32_t kKeptNumbers = 1u << 22;

// Made with room for the numbers up to the run's last record, so that it is
// not copied again and again as the cells of a long body come in.
cell_border_memo* RunMemo(render_info* context) {
  if (context->CellBorderMemo) return context->CellBorderMemo;
  context->CellBorderMemo = new (std::nothrow) cell_border_memo;
  const uint32_t last = context->LastRecord ? context->LastRecord->record_number : 0;
  if (context->CellBorderMemo && last < kKeptNumbers) context->CellBorderMemo->by_number.reserve(last + 1);
  return context->CellBorderMemo;
}

void Keep(cell_border_memo* memo, const cdrecord_info* cell, const cell_borders& b) {
  if (memo->by_number.size() <= cell->record_number) memo->by_number.resize(cell->record_number + 1);
  memo->by_number[cell->record_number] = {cell, b};
}

}  // namespace

cell_borders ResolvedCellBorders(const render_info* context, const cdrecord_info* cell) {
  if (const cell_border_memo* memo = context ? context->CellBorderMemo : nullptr)
    if (const cell_border_memo::kept* kept = memo->Find(cell)) return kept->borders;
  return ComputeResolvedCellBorders(context, cell);
}

cell_borders ResolveAndKeepCellBorders(render_info* context, const cdrecord_info* cell) {
  cell_border_memo* memo = RunMemo(context);
  if (!memo || cell->record_number >= kKeptNumbers) return ComputeResolvedCellBorders(context, cell);
  if (const cell_border_memo::kept* kept = memo->Find(cell)) return kept->borders;
  const cell_borders b = ComputeResolvedCellBorders(context, cell);
  Keep(memo, cell, b);
  return b;
}

void FreeCellBorderMemo(render_info* context) {
  delete context->CellBorderMemo;
  context->CellBorderMemo = nullptr;
}

int AllColumnBitsSet(const uint8_t* pretable, uint32_t length) {
  if (!pretable || length < table_extension::kColumns + 1) return 0;
  const int columns = pretable[table_extension::kColumns] < 64 ? pretable[table_extension::kColumns] : 64;
  for (int column = 0; column < columns; ++column) {
    const uint32_t offset = table_extension::kColumnSizing + (column < 32 ? 0 : 4);
    if (length < offset + 4) return 0;
    if (!(ReadDword(pretable + offset) & (uint32_t{1} << (column % 32)))) return 0;
  }
  return 1;
}

uint32_t FindCellDataFlags(const cdrecord_info* first) {
  int depth = 0;
  for (const cdrecord_info* r = first; r; r = r->next) {
    if (IsBegin(r)) {
      if (depth == kDeepestDataFlagsNesting) return 0;
      ++depth;
    } else if (IsEnd(r)) {
      if (depth == 0) return 0;
      --depth;
    } else if (depth == 0 && IsCell(r)) {
      return 0;
    } else if (depth == 0 && r->record_type == kSigDataFlags &&
               WordAt(r, data_flags::kElementType) == kSigPabReference) {
      if (const uint32_t word = HeaderFlagWord(r)) return word;
    }
  }
  return 0;
}
