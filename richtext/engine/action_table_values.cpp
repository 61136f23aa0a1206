// Table values of a chunk's targets: the sort keys of table rows, whether a
// table fits the window, the margins of a merge range's first cell, a cell's
// colour and the row labels.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_insert.h"
#include "richtext/engine/action_structure.h"
#include "format/record_layout.h"
#include "richtext/records/records.h"
#include "richtext/engine/action_value_helpers.h"
#include "richtext/engine/action_values.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "session/session.h"

namespace {

constexpr uint32_t kLongestKey = 1023;
constexpr uint16_t kFirstSortBlock = 255;  // entries of the row-sort array's first block
constexpr uint16_t kMostSortEntries = 0xFFFF;
constexpr double kWidthFractions = 28800.0;  // a cell's width share counts in these parts of the table
constexpr uint32_t kOleNameLength = 12;
constexpr uint32_t kOleName = 18;
constexpr uint32_t kColourValue = 4;  // colour record: red and green at 4, blue at 6
constexpr uint32_t kColourBlue = 6;
constexpr uint32_t kRowLabelLastChar = row_label::kText + row_label::kTextMax;

enum class KeyKind { kNone, kText, kSection, kOleName, kButton, kRowLabel };


KeyKind KeyKindOf(const char* text) {
  if (!text || CompareAsciiNoCase(text, "TEXT") == 0) return KeyKind::kText;
  if (StartsNoCase(text, "SECTION")) return KeyKind::kSection;
  if (StartsNoCase(text, "OLEFileName")) return KeyKind::kOleName;
  if (StartsNoCase(text, "BUTTON")) return KeyKind::kButton;
  if (StartsNoCase(text, "TABLABEL") || StartsNoCase(text, "ROWLABEL")) return KeyKind::kRowLabel;
  return KeyKind::kNone;
}

int WriterLevel(const rtaction_info* c) {
  return c->table_depth < 0 ? 0 : c->table_depth >= kWriterLevels ? kWriterLevels - 1 : c->table_depth;
}

// Bytes of a record from `from` to its end, without trailing zeros.
uint32_t TrailingText(const uint8_t* record, uint32_t length, uint32_t from) {
  if (length <= from) return 0;
  uint32_t n = length - from;
  while (n && record[from + n - 1] == 0) --n;
  return n;
}

// The name of a row-label record: to its zero byte, at most 127 characters.
uint32_t RowLabelName(const uint8_t* record, uint32_t length) {
  uint32_t n = 0;
  while (row_label::kText + n < length && n < row_label::kTextMax && record[row_label::kText + n]) ++n;
  return n;
}

uint32_t SectionCaptionStart(const uint8_t* record, uint32_t length) {
  return RecordDword(record, length, section_record::kFlags) & section_record::kHasColour ? section_record::kCaptionAfterColour
                                                                          : section_record::kCaption;
}

// The key of the last entry becomes the bytes (a pool block of n + 1).
[[nodiscard]] plat::STATUS SetLastKey(rtaction_info* c, const uint8_t* bytes, uint32_t n) {
  if (!c->sort_count) return 0;
  rowsort_info& entry = c->sort_entries[c->sort_count - 1];
  if (n > kLongestKey) n = kLongestKey;
  auto* key = static_cast<char*>(TARNO_ALLOC(c->session, n + 1, 1));
  if (!key) return kStatusOutOfMemory;
  if (n) std::memcpy(key, bytes, n);
  key[n] = 0;
  TARNO_FREE(c->session, entry.key);
  entry.key = key;
  entry.key_length = uint16_t(n);
  return 0;
}

// The key a record gives for the kind, or false when it gives none.
bool RecordKey(const uint8_t* record, uint16_t s, uint32_t length, KeyKind kind, const uint8_t** bytes,
               uint32_t* n) {
  switch (kind) {
    case KeyKind::kText:
      if (s != kSigText || length < kTextChars + 1) return false;
      *bytes = record + kTextChars;
      *n = length - kTextChars;
      return true;
    case KeyKind::kSection: {
      if (s != kSigSectionTitle) return false;
      const uint32_t from = SectionCaptionStart(record, length);
      *n = TrailingText(record, length, from);
      *bytes = record + from;
      return *n > 0;
    }
    case KeyKind::kOleName: {
      if (s != kSigOleObject || length <= kOleName) return false;
      const uint32_t stated = RecordWord(record, length, kOleNameLength);
      *n = stated < length - kOleName ? stated : length - kOleName;
      *bytes = record + kOleName;
      return *n > 0;
    }
    case KeyKind::kButton:
      if (s != kSigButton || length <= kButtonCaption) return false;
      *bytes = record + kButtonCaption;
      *n = TrailingText(record, length, kButtonCaption);
      return true;
    case KeyKind::kRowLabel:
      if (s != kSigRowLabel) return false;
      *bytes = record + row_label::kText;
      *n = RowLabelName(record, length);
      return *n > 0;
    case KeyKind::kNone:
      return false;
  }
  return false;
}

// The entries the row-sort array takes room for when it is full: a first
// block of 255, then twice as many each time (at most 65,535), so that a
// table of n rows copies the array O(log n) times, not once per row.
uint16_t GrownSortCapacity(uint16_t count) {
  if (!count) return kFirstSortBlock;
  return uint16_t(std::min<uint32_t>(uint32_t(count) * 2, kMostSortEntries));
}

rowsort_info* LastEntry(rtaction_info* c) { return c->sort_count ? &c->sort_entries[c->sort_count - 1] : nullptr; }

[[nodiscard]] plat::STATUS SortByRowCell(const uint8_t* record, uint32_t length, rtaction_info* c) {
  if (!InFirstCellsTable(c)) return 0;
  const int level = WriterLevel(c);
  const uint8_t row = RecordByte(record, length, table_cell::kRow);
  const uint8_t column = RecordByte(record, length, table_cell::kColumn);
  const bool headings = c->number2 != 0;
  const int32_t heading_rows = c->number3 ? c->number3 : 1;
  c->writer.cell_column[level] = column;
  c->writer.cell_row[level] = row;
  if (column == 0) {
    if (rowsort_info* last = LastEntry(c)) last->last_record = c->walked_records - 1;
    if (plat::STATUS status = AppendRowEntry(c)) return status;
  }
  rowsort_info* last = LastEntry(c);
  if (row == 0) {
    if (last && headings) last->fixed = 1;
    if (column < kCellPabColumns)
      std::memcpy(c->writer.cell_pabs[level].pab[column], c->writer.current_pab, kPabRecordSize);
  } else if (row < heading_rows && last && headings) {
    last->fixed = 1;
  }
  return 0;
}

bool InSortColumn(const rtaction_info* c) {
  return c->number1 == 0 || c->writer.cell_column[WriterLevel(c)] == c->number1;
}

}  // namespace

bool InFirstCellsTable(rtaction_info* c) {
  if (!c->target_table_depth) c->target_table_depth = c->table_depth;
  return c->table_depth == c->target_table_depth;
}

[[nodiscard]] plat::STATUS AppendRowEntry(rtaction_info* c) {
  if (c->sort_count == kMostSortEntries) return 0;
  if (c->sort_count >= c->sort_capacity) {
    const uint16_t capacity = GrownSortCapacity(c->sort_count);
    auto* grown = static_cast<rowsort_info*>(TARNO_ALLOC(c->session, sizeof(rowsort_info) * capacity, 1));
    if (!grown) return kStatusOutOfMemory;
    if (c->sort_entries) {
      std::memcpy(grown, c->sort_entries, sizeof(rowsort_info) * c->sort_count);
      TARNO_FREE(c->session, c->sort_entries);
    }
    c->sort_entries = grown;
    c->sort_capacity = capacity;
  }
  auto* key = static_cast<char*>(TARNO_ALLOC(c->session, 1, 1));
  if (!key) return kStatusOutOfMemory;
  rowsort_info& entry = c->sort_entries[c->sort_count++];
  entry.first_record = entry.last_record = c->walked_records;
  entry.key = key;
  entry.key_length = 0;
  entry.fixed = 0;
  c->done = 0;
  return 0;
}

int CellColourFound(const RAZAviZiredod* session) {
  return session && session->Globals ? session->Globals->cell_colour_found : 0;
}
void ClearCellColourFound(RAZAviZiredod* session) {
  if (session && session->Globals) session->Globals->cell_colour_found = 0;
}

[[nodiscard]] plat::STATUS ReadSortKey(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  // The entry ends with the last record of its target. The step after the
  // target may run at the record that ends it without belonging to it (the
  // next row's first cell, the table's end), which a sorted copy must leave.
  if (rowsort_info* last = LastEntry(c)) last->last_record = c->walked_records;
  if (c->done) return 0;
  const KeyKind kind = KeyKindOf(c->text2);
  if (kind == KeyKind::kRowLabel) return 0;
  if (kind == KeyKind::kText && !InSortColumn(c)) return 0;
  const uint8_t* bytes = nullptr;
  uint32_t n = 0;
  if (!RecordKey(record, s, length, kind, &bytes, &n)) return 0;
  c->done = 1;
  return SetLastKey(c, bytes, n);
}

[[nodiscard]] plat::STATUS ReadSortKeyByRow(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c,
                              ReemitRecord*) {
  if (IsTableCellSignature(s)) return SortByRowCell(record, length, c);
  if (IsTableEndSignature(s)) {
    if (rowsort_info* last = LastEntry(c)) last->last_record = c->walked_records - 1;
    return 0;
  }
  if (c->done || (c->target_table_depth && c->table_depth != c->target_table_depth)) return 0;
  const KeyKind kind = KeyKindOf(c->text2);
  const uint8_t* bytes = nullptr;
  uint32_t n = 0;
  if (kind == KeyKind::kText && s == kSigText && length >= kTextChars + 1 && InSortColumn(c)) {
    c->done = 1;
    const bool heading = c->writer.cell_row[WriterLevel(c)] == 0 && c->number2;
    return heading ? SetLastKey(c, nullptr, 0) : SetLastKey(c, record + kTextChars, length - kTextChars);
  }
  if (kind == KeyKind::kSection && RecordKey(record, s, length, kind, &bytes, &n)) {
    c->done = 1;
    return SetLastKey(c, bytes, n);
  }
  if (kind == KeyKind::kRowLabel && s == kSigRowLabel && InSortColumn(c)) {
    c->done = 1;
    n = RowLabelName(record, length);
    return n ? SetLastKey(c, record + row_label::kText, n) : 0;
  }
  return 0;
}

[[nodiscard]] plat::STATUS ReadTableFitToWindow(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c,
                                  ReemitRecord*) {
  if (c->done || s != kSigTableBegin) return 0;
  const bool fits = RecordWord(record, length, table_begin::kFlags) & table_begin::kFitWidth;
  c->answer->first.Put(fits ? "TRUE" : "FALSE");
  c->done = 1;
  return 0;
}

[[nodiscard]] plat::STATUS SetTableFitToWindow(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c,
                                 ReemitRecord* out) {
  const bool on = c->number2 != 0;
  const bool force = c->chunk->Item->Backend && c->chunk->Item->Backend->ForceToWindow;
  const int depth = WriterLevel(c);
  uint8_t* rebuilt = nullptr;
  uint32_t exact = 0;
  if (IsTableBeginSignature(s) && length >= table_begin::kLength) {
    c->fit_to_window[depth] = force ? 1 : 0;
    if (plat::STATUS status = RebuildRecord(c, out, record, length, nullptr, 0, false, &rebuilt, &exact)) return status;
    out->length = length;
    uint16_t flags = ReadWord(rebuilt + table_begin::kFlags);
    flags = on ? uint16_t(flags | table_begin::kFitWidth) : uint16_t(flags & ~table_begin::kFitWidth);
    WriteWord(rebuilt + table_begin::kFlags, flags);
    MarkValueModified(c);
  } else if (IsTableCellSignature(s) && c->fit_to_window[depth] && length >= table_cell::kLength) {
    if (plat::STATUS status = RebuildRecord(c, out, record, length, nullptr, 0, false, &rebuilt, &exact)) return status;
    out->length = length;
    const double share = ReadWord(rebuilt + table_cell::kWidthShare) / kWidthFractions;
    const auto width = uint32_t(share * c->chunk->Item->DefaultTableWidth);
    if (rebuilt[table_cell::kColumn] != 0) WriteWord(rebuilt + table_cell::kLeft, c->fit_right_edge[depth]);
    const auto right = uint16_t(ReadWord(rebuilt + table_cell::kLeft) + width);
    WriteWord(rebuilt + table_cell::kRight, right);
    c->fit_right_edge[depth] = right;
    MarkValueModified(c);
  } else if (IsTableEndSignature(s)) {
    // The walk has already left the table that ends here: its flag is the
    // one a level deeper, and the table around it goes on being refitted.
    if (depth + 1 < kWriterLevels) c->fit_to_window[depth + 1] = 0;
    c->writer.cell_margin_mode = 0;
  } else if (s == kSigPreTable && length >= table_extension::kFlags + 4) {
    if (plat::STATUS status = RebuildRecord(c, out, record, length, nullptr, 0, false, &rebuilt, &exact)) return status;
    out->length = length;
    uint32_t flags = ReadDword(rebuilt + table_extension::kFlags);
    if (on) {
      flags |= table_extension::kFit;
      if (force) flags |= table_extension::kFitToWindow;
    } else {
      flags &= ~(table_extension::kFit | table_extension::kFitToWindow);
    }
    WriteDword(rebuilt + table_extension::kFlags, flags);
    MarkValueModified(c);
  }
  return 0;
}

[[nodiscard]] plat::STATUS ReadMergeMargins(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (!IsTableCellSignature(s) || !InFirstCellsTable(c)) return 0;
  const int32_t first_row = c->number1, first_column = c->number2;
  if (RecordByte(record, length, table_cell::kRow) + 1 != first_row ||
      RecordByte(record, length, table_cell::kColumn) + 1 != first_column)
    return 0;
  SessionGlobals* g = c->session->Globals;
  g->merge_margin_left = RecordWord(record, length, table_cell::kLeft);
  g->merge_margin_right = RecordWord(record, length, table_cell::kRight);
  return 0;
}

[[nodiscard]] plat::STATUS ReadCellColour(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  SessionGlobals* g = c->session->Globals;
  if (IsTableCellSignature(s) && !c->done) {
    c->done = 1;
    if (RecordByte(record, length, table_cell::kFlags) & table_cell::kBackgroundUsed) {
      g->ColorIndex = RecordWord(record, length, table_cell::kBackground);
      g->cell_colour_found = 1;
    }
  } else if (s == kSigCellColour && length > kColourBlue) {
    if (g->ColorRGB && c->done) return 0;
    c->done = 1;
    g->ColorRGB = RecordWord(record, length, kColourValue) + uint32_t(record[kColourBlue]) * 65536u;
    g->cell_colour_found = 1;
  }
  return 0;
}

[[nodiscard]] plat::STATUS ReadRowLabel(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord*) {
  if (c->done || s != kSigRowLabel) return 0;
  AnswerShortText(&c->answer->first, record + row_label::kText, RowLabelName(record, length));
  c->done = 1;
  return 0;
}

namespace {

// The label of a row-label record: 127 characters and the zero at 131 when
// longer than 126, else the characters and a zero after them.
void PutRowLabel(uint8_t* label_record, const ValueText& text) {
  if (text.length > row_label::kTextMax - 1) {
    std::memcpy(label_record + row_label::kText, text.bytes, row_label::kTextMax);
    label_record[kRowLabelLastChar] = 0;
  } else {
    if (text.length) std::memcpy(label_record + row_label::kText, text.bytes, text.length);
    label_record[row_label::kText + text.length] = 0;
  }
}

// A new row-label record written before the record being walked.
[[nodiscard]] plat::STATUS WriteRowLabelBefore(rtaction_info* c, const ValueText& text) {
  uint8_t label_record[row_label::kLength] = {};
  WriteWord(label_record, kSigRowLabel);
  WriteWord(label_record + kRecordLengthField, row_label::kLength);
  PutRowLabel(label_record, text);
  c->done = 1;
  MarkValueModified(c);
  return AppendCDRecord(label_record, kSigRowLabel, row_label::kLength, &c->writer);
}

}  // namespace

[[nodiscard]] plat::STATUS SetRowLabel(const uint8_t* record, uint16_t s, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  ValueText text{};
  if (plat::STATUS status = TakeValueText(c, &text)) return status;
  if (s == kSigRowLabel && c->table_depth == c->target_table_depth && !c->done) {
    uint8_t* rebuilt = nullptr;
    uint32_t exact = 0;
    static const uint8_t kZeros[row_label::kLength] = {};
    const uint32_t keep = length < row_label::kLength ? length : row_label::kLength;
    if (plat::STATUS status =
            RebuildRecord(c, out, record, keep, kZeros, row_label::kLength - keep, false, &rebuilt, &exact))
      return status;
    out->length = row_label::kLength;
    WriteWord(rebuilt + kRecordLengthField, row_label::kLength);
    PutRowLabel(rebuilt, text);
    c->done = 1;
    MarkValueModified(c);
    return 0;
  }
  const bool in_target_table = c->table_depth == c->target_table_depth;
  // A row of one cell has no second cell to take its label: the label goes
  // at the end of that cell, before the next row's first cell or the end of
  // the table.
  const bool row_unlabelled = c->row_label_open && !c->done;
  if (IsTableEndSignature(s) && c->table_depth + 1 == c->target_table_depth) {
    c->row_label_open = 0;
    return row_unlabelled ? WriteRowLabelBefore(c, text) : 0;
  }
  // The cells of a table nested in a row are no cells of that row.
  if (!IsTableCellSignature(s) || !in_target_table) return 0;
  const uint8_t column = RecordByte(record, length, table_cell::kColumn);
  if (column == 0) {
    const plat::STATUS status = row_unlabelled ? WriteRowLabelBefore(c, text) : 0;
    c->done = 0;
    c->row_label_open = 1;
    return status;
  }
  if (column != 1 || c->done) return 0;
  return WriteRowLabelBefore(c, text);
}
