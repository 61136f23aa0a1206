// The table edits of the element family: rows appended, cell borders and
// colours, the records a sort drops, merged and split cells, cell borders
// read, table properties changed and read.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "KavelRTChunk.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_insert.h"
#include "richtext/engine/action_inserts.h"
#include "richtext/records/records.h"
#include "richtext/engine/action_structure.h"
#include "richtext/engine/action_value_helpers.h"
#include "richtext/construct/construct.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

namespace tc = table_cell;

constexpr uint8_t kRowsByteLimit = 255;
constexpr uint32_t kRowsByte = 8;                // of the table extension
constexpr uint32_t kExtensionBlock = 144;        // ChangeTable's copy of the table extension
constexpr uint32_t kExtensionRoom = 50;          // room to grow beyond a longer extension
constexpr uint32_t kRowTimerLength = 14;
constexpr uint32_t kRowTimerInterval = 2;
constexpr uint16_t kMergedPabIdBase = 1000;
// After the merged cell: its own paragraph start, then its reference, are
// still to come.
constexpr int32_t kMergeAwaitsParagraph = 1;
constexpr int32_t kMergeAwaitsReference = 2;
constexpr const char* kRowCycleKey = "RowCycleMilliseconds=";

// The record copied into a pool block that the routine re-emits and gives
// back; the copy may be changed in place.
uint8_t* ReplaceWithCopy(rtaction_info* c, const uint8_t* record, uint32_t length, ReemitRecord* out,
                         plat::STATUS* status) {
  uint8_t* copy = nullptr;
  uint32_t exact = 0;
  *status = RebuildRecord(c, out, record, length, nullptr, 0, false, &copy, &exact);
  return *status ? nullptr : copy;
}

// ---- AppendRow

// The records of the table a Table target names, not those of a table
// nested in one of its cells: the target's table is one deeper than the
// depth fixed before the target. A Row target's rows are copied after the
// target; the ends and extensions inside it are those of nested tables.
bool InTargetsOwnTable(const rtaction_info* c, int32_t depth) {
  return c->chunk->LastLevelType == CHUNK_TABLE && depth == c->target_table_depth + 1;
}

[[nodiscard]] plat::STATUS AppendRowRecord(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                             ReemitRecord* out) {
  if (!c->chunk->AppendFlag) return 0;  // InsertRow: the step before the target wrote the row
  // At its end record the walk has already left the table.
  if (IsTableEndSignature(signature) && InTargetsOwnTable(c, c->table_depth + 1)) {
    const plat::STATUS status = CopyLocatedRows(c);
    c->done = 1;
    MarkItemModified(c);
    return status;
  }
  if (signature != kSigPreTable || length <= kRowsByte || !InTargetsOwnTable(c, c->table_depth)) return 0;
  // The row count is one byte: a table that has the most rows it can count
  // takes no more (the count would wrap to 0).
  if (record[kRowsByte] >= kRowsByteLimit) return kStatusBadInput;
  plat::STATUS status = 0;
  uint8_t* copy = ReplaceWithCopy(c, record, length, out, &status);
  if (copy) ++copy[kRowsByte];
  return status;
}

// ---- SetCellBorders

uint8_t BorderWidth(char code) {
  if (code == 'N') return 0;
  return code >= '0' && code <= '9' ? uint8_t(code - '0') : 0;
}

// The side's 2-bit style from its code, or the style it had.
uint8_t BorderStyle(char code, uint8_t old_style) {
  return code == '0' || code == '1' || code == '2' ? uint8_t(code - '0') : old_style;
}

[[nodiscard]] plat::STATUS SetCellBorders(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                            ReemitRecord* out) {
  const char* code = c->text1;  // top, bottom, left, right
  if (!code || !IsTableCellSignature(signature) || length < tc::kBorderWidths + 2) return 0;
  char sides[4] = {'N', 'N', 'N', 'N'};
  for (int i = 0; i < 4 && code[i]; ++i) sides[i] = code[i];
  // Bit positions of top, bottom, left and right in the width word and the style byte.
  constexpr int kWidthShift[4] = {8, 12, 0, 4};
  constexpr int kStyleShift[4] = {4, 6, 0, 2};
  plat::STATUS status = 0;
  uint8_t* copy = ReplaceWithCopy(c, record, length, out, &status);
  if (!copy) return status;
  uint16_t widths = 0;
  uint8_t styles = copy[tc::kBorders];
  for (int i = 0; i < 4; ++i) {
    widths = uint16_t(widths | (BorderWidth(sides[i]) & 0xF) << kWidthShift[i]);
    const uint8_t old_style = uint8_t((styles >> kStyleShift[i]) & 3);
    styles = uint8_t((styles & ~(3 << kStyleShift[i])) | BorderStyle(sides[i], old_style) << kStyleShift[i]);
  }
  WriteWord(copy + tc::kBorderWidths, widths);
  copy[tc::kBorders] = styles;
  MarkItemModified(c);
  return 0;
}

// ---- SetCellColor

[[nodiscard]] plat::STATUS WriteCellColourRecord(rtaction_info* c, uint32_t rgb, uint16_t flags) {
  MarkItemModified(c);
  return AppendCDMarkerRecord(uint8_t(kSigCellColour), rgb, flags, &c->writer);
}

[[nodiscard]] plat::STATUS ColourCell(const uint8_t* record, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  const SessionGlobals* g = c->session->Globals;
  const bool first_cell = RecordByte(record, length, tc::kRow) == 0 && RecordByte(record, length, tc::kColumn) == 0;
  if (!c->before_ran && g->ColorRGB && !g->ColorIndex && !first_cell) {
    if (plat::STATUS status = WriteCellColourRecord(c, g->ColorRGB, 1)) return status;
  } else {
    c->done = 0;
  }
  if (length < tc::kBackground + 2) return 0;
  plat::STATUS status = 0;
  uint8_t* copy = ReplaceWithCopy(c, record, length, out, &status);
  if (!copy) return status;
  WriteWord(copy + tc::kBackground, g->ColorIndex);
  copy[tc::kFlags] = uint8_t(copy[tc::kFlags] | tc::kBackgroundUsed);
  if (!g->ColorRGB) c->done = 1;
  MarkItemModified(c);
  return 0;
}

[[nodiscard]] plat::STATUS SetCellColor(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                          ReemitRecord* out) {
  const SessionGlobals* g = c->session->Globals;
  const bool rgb_only = g->ColorRGB && !g->ColorIndex;
  if (IsTableCellSignature(signature)) return ColourCell(record, length, c, out);
  if (IsTableEndSignature(signature)) {
    if (c->before_ran || !rgb_only) return 0;
    c->done = 1;
    const uint16_t colour_flags = uint16_t(c->number1);
    return WriteCellColourRecord(c, g->ColorRGB, colour_flags);
  }
  if (signature != kSigCellColour) return 0;
  c->done = 1;
  MarkItemModified(c);
  if (!rgb_only) {
    out->length = 0;  // a palette colour needs no colour record
    return 0;
  }
  if (length < 8) return 0;
  plat::STATUS status = 0;
  uint8_t* copy = ReplaceWithCopy(c, record, length, out, &status);
  if (!copy) return status;
  copy[4] = uint8_t(g->ColorRGB);
  copy[5] = uint8_t(g->ColorRGB >> 8);
  copy[6] = uint8_t(g->ColorRGB >> 16);
  copy[7] = 0;
  WriteWord(copy + 2, c->number1 ? uint16_t(c->number1) : uint16_t(1));
  return 0;
}

// ---- MergeCells and SplitCells

struct MergeRange {
  int32_t first_row, first_column, last_row, last_column;
};

bool IsMergedCell(const uint8_t* copy) {
  return (copy[tc::kFlags] & (tc::kUnderColumnSpan | tc::kMerged)) || copy[tc::kRowSpan] > 1 ||
         copy[tc::kColumnSpan] > 1;
}

// The top-left cell lends its margins to the merged cell's paragraph.
void TakeMergeParagraph(const uint8_t* cell, rtaction_info* c) {
  const int level = c->writer.table_level;
  const int column = cell[tc::kColumn];
  const uint8_t* slot = level >= 0 && level < kWriterLevels && column < kCellPabColumns
                            ? c->writer.cell_pabs[level].pab[column]
                            : nullptr;
  // A column whose slot holds no definition starts from the one in force.
  if (!slot || ReadWord(slot) != kSigPabDefinition) slot = c->writer.current_pab;
  std::memcpy(c->merge_pab, slot, kPabRecordSize);
  const uint16_t inset = level >= 0 && level < kWriterLevels ? c->writer.cell_inset[level] : 0;
  const uint16_t left = uint16_t(ReadWord(cell + tc::kLeft) + inset);
  WriteWord(c->merge_pab + kPabLeftMargin, left);
  WriteWord(c->merge_pab + kPabFirstLineMargin, left);
}

// The ID of the merged cell's definition: the last one written, plus the
// column, plus 1000; when a definition of the item already has that ID (or
// it runs round to 0), the one after the item's largest, so the paragraphs
// that refer to the other keep it. False when no ID is left after the
// item's largest.
[[nodiscard]] bool MergedParagraphId(const uint8_t* cell, rtaction_info* c, uint16_t* id) {
  *id = uint16_t(c->writer.last_pab_id + cell[tc::kColumn] + kMergedPabIdBase);
  if (*id) {
    (void)FindCurrentParagraphDefinition(*id, kPabSearchForward, c);  // always 0
    if (c->found_pab_id != *id) return true;
  }
  return TakeNextParagraphId(c, id);
}

// The merged cell, then its paragraph under a definition of its own.
[[nodiscard]] plat::STATUS WriteMergedCell(uint8_t* cell, uint16_t signature, uint32_t length, const MergeRange& m,
                             rtaction_info* c) {
  const int level = c->writer.table_level;
  const uint16_t inset = level >= 0 && level < kWriterLevels ? c->writer.cell_inset[level] : 0;
  c->merge_paragraph_open = kMergeAwaitsParagraph;
  WriteWord(c->merge_pab + kPabRightMargin, uint16_t(ReadWord(cell + tc::kRight) - inset));
  uint16_t pab_id = 0;
  if (!MergedParagraphId(cell, c, &pab_id)) return kStatusBadStructure;
  WriteWord(c->merge_pab + kPabId, pab_id);
  cell[tc::kRowSpan] = uint8_t(m.last_row + 1 - m.first_row);
  cell[tc::kColumnSpan] = uint8_t(m.last_column + 1 - m.first_column);
  c->done = 1;
  if (plat::STATUS status = AppendCDRecord(cell, signature, length, &c->writer)) return status;
  if (plat::STATUS status = AppendCDRecord(c->paragraph_record, kSigParagraph, 2, &c->writer)) return status;
  uint32_t pab_length = ReadWord(c->merge_pab + kRecordLengthField);
  if (pab_length < kPabFixedLength || pab_length > kPabRecordSize) pab_length = kPabExtendedLength;
  WriteWord(c->merge_pab, kSigPabDefinition);
  WriteWord(c->merge_pab + kRecordLengthField, uint16_t(pab_length));
  if (plat::STATUS status = AppendCDRecord(c->merge_pab, kSigPabDefinition, pab_length, &c->writer)) return status;
  uint8_t* reference = c->writer.current_pab_ref;
  const uint16_t old_id = ReadWord(reference + kPabRefId);
  WriteWord(reference + kPabRefId, pab_id);
  const plat::STATUS status = AppendCDRecord(reference, kSigPabReference, kPabRefLength, &c->writer);
  WriteWord(reference + kPabRefId, old_id);
  return status;
}

// The cells the rectangle covers; 0 for one that covers none.
int64_t RectangleCells(const MergeRange& m) {
  if (m.last_row < m.first_row || m.last_column < m.first_column) return 0;
  return (int64_t(m.last_row) - m.first_row + 1) * (int64_t(m.last_column) - m.first_column + 1);
}

[[nodiscard]] plat::STATUS MergeCell(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                       ReemitRecord* out) {
  c->merge_paragraph_open = 0;
  if (length < tc::kLength || !InFirstCellsTable(c)) return 0;
  const MergeRange m{c->number1, c->number2, c->number3, c->number4};
  const int32_t row = record[tc::kRow] + 1, column = record[tc::kColumn] + 1;
  if (row < m.first_row || row > m.last_row || column < m.first_column || column > m.last_column) return 0;
  // The merged cell stands for every cell of the rectangle: they must all
  // be the target's, the bottom-right one last (a rectangle reaching past
  // the table, or one the target holds only part of, is refused).
  ++c->merge_cells_met;
  if (row == m.last_row && column == m.last_column && c->merge_cells_met != RectangleCells(m))
    return kStatusBadInput;
  plat::STATUS status = 0;
  uint8_t* copy = ReplaceWithCopy(c, record, length, out, &status);
  if (!copy) return status;
  if (IsMergedCell(copy)) return kStatusBadInput;  // a merged cell cannot be merged again
  if (row < m.last_row)
    copy[tc::kFlags] = uint8_t(copy[tc::kFlags] | tc::kMerged);
  else if (column < m.last_column)
    copy[tc::kFlags] = uint8_t(copy[tc::kFlags] | tc::kUnderColumnSpan);
  MarkItemModified(c);
  if (row == m.first_row && column == m.first_column) {
    TakeMergeParagraph(copy, c);
    return 0;
  }
  if (row == m.last_row && column == m.last_column) {
    out->length = 0;
    return WriteMergedCell(copy, signature, length, m, c);
  }
  copy[tc::kRowSpan] = 1;
  copy[tc::kColumnSpan] = 1;
  return 0;
}

[[nodiscard]] plat::STATUS MergeCells(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                        ReemitRecord* out) {
  if (IsTableCellSignature(signature)) return MergeCell(record, signature, length, c, out);
  if (!c->merge_paragraph_open) return 0;
  // The merged cell's own first paragraph start and its reference give way
  // to the ones written with it; whatever comes after them (its text, its
  // later paragraphs) stays.
  if (signature == kSigPabReference) {
    c->merge_paragraph_open = 0;
    out->length = 0;
  } else if (signature == kSigParagraph && c->merge_paragraph_open == kMergeAwaitsParagraph) {
    c->merge_paragraph_open = kMergeAwaitsReference;
    out->length = 0;
  } else if (signature != kSigPabDefinition) {
    c->merge_paragraph_open = 0;
  }
  return 0;
}

[[nodiscard]] plat::STATUS SplitCell(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                       ReemitRecord* out) {
  if (!IsTableCellSignature(signature) || length < tc::kLength) return 0;
  plat::STATUS status = 0;
  uint8_t* copy = ReplaceWithCopy(c, record, length, out, &status);
  if (!copy) return status;
  copy[tc::kFlags] = uint8_t(copy[tc::kFlags] & ~(tc::kUnderColumnSpan | tc::kMerged));
  copy[tc::kRowSpan] = 1;
  copy[tc::kColumnSpan] = 1;
  MarkItemModified(c);
  return 0;
}

// ---- GetCellBorder

[[nodiscard]] plat::STATUS ReadCellBorder(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c) {
  if (c->done || !IsTableCellSignature(signature) || length < tc::kBorderWidths + 2) return 0;
  c->done = 1;
  int widths[4];  // left, right, top, bottom
  if (record[tc::kFlags] & tc::kBordersInWord) {
    const uint16_t word = ReadWord(record + tc::kBorderWidths);
    for (int i = 0; i < 4; ++i) widths[i] = (word >> (4 * i)) & 0xF;
  } else {
    const uint8_t byte = record[tc::kBorders];
    for (int i = 0; i < 4; ++i) widths[i] = (byte >> (2 * i)) & 3;
  }
  const int32_t side = c->number1;
  char text[32];
  if (side == 0)
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", widths[0], widths[1], widths[2], widths[3]);
  else if (side >= 1 && side <= 4)
    std::snprintf(text, sizeof text, "%d", widths[side - 1]);
  else
    return 0;
  AnswerLongText(c, text, uint32_t(std::strlen(text)));
  return 0;
}

// ---- ChangeTable

// The record read into a pool block of `capacity` bytes (at least its own
// length) and changed by the property string.
[[nodiscard]] plat::STATUS ParseIntoBlock(const uint8_t* record, uint16_t signature, uint32_t length, uint32_t capacity,
                            rtaction_info* c, uint8_t** block) {
  *block = static_cast<uint8_t*>(TARNO_ALLOC(c->session, capacity, 1));
  if (!*block) return kStatusOutOfMemory;
  std::memcpy(*block, record, length);
  return ParseTableProperties(c->session, c, signature, *block, capacity, c->text1, 0);
}

[[nodiscard]] plat::STATUS ChangeTableRecord(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                               ReemitRecord* out) {
  const bool extension = signature == kSigPreTable;
  const uint32_t capacity = extension ? (length > kExtensionBlock ? length + kExtensionRoom : kExtensionBlock)
                                      : (length > table_begin::kLength ? length : table_begin::kLength);
  uint8_t* block = nullptr;
  plat::STATUS status = ParseIntoBlock(record, signature, length, capacity, c, &block);
  if (!block) return status;
  uint32_t written = length;
  uint16_t written_as = signature;
  if (extension) {
    // The parser may have lengthened the record: its own length word says by how much.
    written = ReadWord(block + kRecordLengthField);
    if (written < length || written > capacity) status = kStatusBadInput;
  } else {
    written_as = c->table_depth > 1 ? kSigNestedTableBegin : kSigTableBegin;
  }
  if (!status) status = AppendCDRecord(block, written_as, written, &c->writer);
  TARNO_FREE(c->session, block);
  out->length = 0;
  MarkItemModified(c);
  return status;
}

// The interval asked for, read whole as a decimal number; one past what the
// timer's 32 bits hold is held to the nearest value they can hold.
bool RowCycleAsked(const rtaction_info* c, int32_t* interval) {
  std::string value;
  if (!GetOptionValueWhole(c->text1, kRowCycleKey, &value)) return false;
  const long long asked = std::strtoll(value.c_str(), nullptr, 10);
  *interval = int32_t(std::clamp<long long>(asked, INT32_MIN, INT32_MAX));
  return true;
}

bool IsRowTimer(const cdrecord_info* node) { return node && node->record_type == kSigRowCycle; }

[[nodiscard]] plat::STATUS WriteRowTimer(int32_t interval, rtaction_info* c) {
  uint8_t timer[kRowTimerLength] = {uint8_t(kSigRowCycle), uint8_t(kRowTimerLength)};
  WriteDword(timer + kRowTimerInterval, uint32_t(interval));
  MarkItemModified(c);
  return AppendCDRecord(timer, kSigRowCycle, sizeof timer, &c->writer);
}

[[nodiscard]] plat::STATUS ChangeTable(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                         ReemitRecord* out) {
  if (signature == kSigPreTable || IsTableBeginSignature(signature))
    return ChangeTableRecord(record, signature, length, c, out);
  int32_t interval = 0;
  if (signature == kSigRowCycle && length >= kRowTimerInterval + 4 && RowCycleAsked(c, &interval)) {
    plat::STATUS status = 0;
    uint8_t* copy = ReplaceWithCopy(c, record, length, out, &status);
    if (!copy) return status;
    WriteDword(copy + kRowTimerInterval, uint32_t(interval));
    MarkItemModified(c);
    return 0;
  }
  if (!IsTableEndSignature(signature) || !c->node) return 0;
  const cdrecord_info* before = c->node->prev;
  if (!before || IsRowTimer(before) || !before->prev || IsRowTimer(before->prev)) return 0;
  return RowCycleAsked(c, &interval) ? WriteRowTimer(interval, c) : 0;
}

// ---- GetTableProperties

[[nodiscard]] plat::STATUS ReadTableProperties(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c) {
  LongAnswerWriter answer(c);
  const uint16_t selector = uint16_t(c->number1);
  const int value_only = c->number2 != 0;
  uint32_t* written = c->table_property_flags;
  int status = 0;
  if (signature == kSigPreTable && !c->done) {
    status = FormatTableProperties(record, length, answer.output(), selector, written, value_only);
  } else if (IsTableBeginSignature(signature) && !c->done) {
    status = FormatBasicTableProperties(record, length, answer.output(), selector, written, value_only);
    c->done = 1;
  } else if (signature == kSigRowCycle) {
    status = FormatRowCycleProperty(record, length, answer.output(), selector, written, value_only);
  } else if (signature == kSigHtmlAttributes && c->begin_depth > 0 &&
             c->begin_stack[c->begin_depth - 1] == kSigPreTable) {
    status = FormatHTMLAttributeProperties(record, length, answer.output(), "Table", selector, kTablePropertyHTMLId,
                                           kTablePropertyAll, written, value_only);
  } else if (signature == kSigTabs && !c->done) {
    status = FormatTabProperties(record, length, c->chunk->Item, answer.output(), selector, written, value_only);
  }
  if (!status && answer.full()) status = kStatusValueTooLarge;
  return plat::STATUS(status);
}

}  // namespace

[[nodiscard]] plat::STATUS PerformTableEdit(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                              ReemitRecord* out) {
  switch (c->action_code) {
    case kActionAppendRow: return AppendRowRecord(record, signature, length, c, out);
    case kActionSetCellBorders: return SetCellBorders(record, signature, length, c, out);
    case kActionSetCellColor: return SetCellColor(record, signature, length, c, out);
    case kActionSort:
    case kActionSortByRow:
      // The step before each target writes the next sorted entry in its place.
      out->length = 0;
      return 0;
    case kActionMergeCells: return MergeCells(record, signature, length, c, out);
    case kActionSplitCells: return SplitCell(record, signature, length, c, out);
    case kActionGetCellBorder: return ReadCellBorder(record, signature, length, c);
    case kActionChangeTable: return ChangeTable(record, signature, length, c, out);
    case kActionGetTableProperties: return ReadTableProperties(record, signature, length, c);
    default: return 0;
  }
}
