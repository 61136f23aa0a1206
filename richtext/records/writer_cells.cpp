// Paragraph margins inside table cells, the paragraph slots of a table's
// first row, and the borders between cells.
#include <cstring>
#include <initializer_list>

#include "richtext/records/record_header.h"
#include "richtext/records/writer_internal.h"

namespace writer_detail {
namespace {

// Fits paragraph margins to the table cell they stand in and makes each cell's top border agree
// with the one above it. The functions read the cell's edges, inset, row and column from the
// writer's state at the current table level, so a table cell record must have set them first. A
// paragraph definition is adjusted in place and may then be copied into its column's slot.
constexpr uint16_t kCellMarginFlags = 0x184;

// Mode 0 applies the margins in every table; any other mode applies them just at levels marked
// exact.
bool MarginsApply(const cdwriter_info* w, int level) {
  return w->in_table[level] && (w->cell_margin_mode == 0 || w->exact_cell_margins[level]);
}

// The sums are made in 32 bits and held to the range here, so they can't wrap: an edge of 100 less
// an inset of 150 gives 0, not 65486.
uint16_t Clamp(int32_t value) {
  return uint16_t(value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : value);
}
// The cell's left and right bounds: its edges moved in by the table's inset.
uint16_t LeftBound(const cdwriter_info* w, int level) {
  return Clamp(int32_t(w->cell_left[level]) + w->cell_inset[level]);
}
uint16_t RightBound(const cdwriter_info* w, int level) {
  return Clamp(int32_t(w->cell_right[level]) - w->cell_inset[level]);
}

void SetSlotMargins(uint8_t* pab, uint16_t left, uint16_t right) {
  WriteWord(pab + kPabLeftMargin, left);
  WriteWord(pab + kPabRightMargin, right);
  WriteWord(pab + kPabFirstLineMargin, left);
}

}  // namespace

void ApplyCellMargins(cdwriter_info* w, PendingRecord& r) {
  const int level = Level(w);
  if (!MarginsApply(w, level) || r.length < kPabFlags + 2) return;
  const uint16_t left = LeftBound(w, level);
  const uint16_t right = RightBound(w, level);
  const bool exact = w->exact_cell_margins[level] != 0;
  // Spanned cells and cells wider than one column keep their left margins. With a left bound of
  // 200, a margin of 100 is raised to 200; one of 300 stays unless the level is exact.
  if (!w->cell_keeps_margins[level] && !w->cell_wide[level]) {
    for (uint32_t offset : {kPabLeftMargin, kPabFirstLineMargin}) {
      const uint16_t margin = ReadWord(r.bytes + offset);
      if (margin < left || (exact && margin > left)) WriteWord(r.bytes + offset, left);
    }
  }
  if (!w->cell_keeps_margins[level]) {
    const uint16_t margin = ReadWord(r.bytes + kPabRightMargin);
    if (margin > right || exact) WriteWord(r.bytes + kPabRightMargin, right);
  }
  WriteWord(r.bytes + kPabFlags, uint16_t(ReadWord(r.bytes + kPabFlags) | kCellMarginFlags));
}

void CopyCellPab(cdwriter_info* w, const PendingRecord& r) {
  const int level = Level(w);
  if (!w->in_table[level] || !w->cell_pab_pending[level]) return;
  const uint16_t column = w->cell_column[level];
  // Columns past the last slot keep their rows and margins but no copy.
  if (w->cell_row[level] == 0 && column < kCellPabColumns) {
    uint8_t* slot = w->cell_pabs[level].pab[column];
    const uint32_t length = r.length < kPabRecordSize ? r.length : kPabRecordSize;
    std::memset(slot, 0, kPabRecordSize);
    std::memcpy(slot, r.bytes, length);
    if (MarginsApply(w, level)) SetSlotMargins(slot, LeftBound(w, level), RightBound(w, level));
  }
  // Cleared even when nothing was copied, so just the first definition after a cell can fill the
  // slot.
  w->cell_pab_pending[level] = 0;
}

void SetCellSlotMargins(cdwriter_info* w) {
  const int level = Level(w);
  const uint16_t column = w->cell_column[level];
  if (column >= kCellPabColumns) return;
  SetSlotMargins(w->cell_pabs[level].pab[column], LeftBound(w, level), RightBound(w, level));
}

void HarmoniseBorders(cdwriter_info* w, PendingRecord& r) {
  const int level = Level(w);
  const uint16_t column = w->cell_column[level];
  if (!w->harmonise_borders || column >= kBorderColumns || r.length < table_cell::kBorderWidths + 2) return;
  const bool in_word = (r.bytes[table_cell::kFlags] & table_cell::kBordersInWord) != 0;
  const uint16_t word = ReadWord(r.bytes + table_cell::kBorderWidths);
  const uint8_t byte = r.bytes[table_cell::kBorders];
  // Read before the next line replaces it with this cell's own bottom border for the row below.
  const uint16_t above = w->bottom_borders[column];
  w->bottom_borders[column] = in_word ? uint16_t((word >> 12) & 0xF) : uint16_t((byte >> 6) & 3);
  const uint16_t top = in_word ? uint16_t((word >> 8) & 0xF) : uint16_t((byte >> 4) & 3);
  if (w->cell_row[level] == 0 || top == above) return;
  if (in_word) {
    // Example: word 0x2100 under a bottom border of 3 becomes 0x2300; the other bits stay.
    WriteWord(r.bytes + table_cell::kBorderWidths, uint16_t((word & ~0x0F00) | ((above & 0xF) << 8)));
  } else {
    r.bytes[table_cell::kBorders] = uint8_t((byte & ~0x30) | ((above & 3) << 4));
  }
}

}  // namespace writer_detail
