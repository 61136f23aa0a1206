// Tables and rows appended at a chunk: the new table's column layout and
// the row that a new row copies.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KavelRTChunk.h"
#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "rtchunk/chunk_levels.h"
#include "rtchunk/chunk_requests.h"
#include "rtchunk/chunk_table_layout.h"
#include "rtchunk/chunk_targets.h"
#include "session/session.h"

namespace {

constexpr int kTextSlots = kTableColumnTexts;
constexpr double kTwipsPerInch = 1440;
constexpr uint32_t kDefaultPixelMultiplier = 96;
constexpr uint32_t kMaxPixelMultiplier = 999;
// The largest signed 32-bit number. Larger widths stop here before they are converted, since
// `long` may have only 32 bits and converting a double outside its range is undefined.
constexpr double kLargestWidthValue = 2147483647;

// The negated test also turns a NaN into 0. Fractions are cut off, and 65535 is the most that a
// 16-bit width holds.
uint16_t ClampTwips(double twips) {
  if (!(twips > 0)) return 0;
  return twips >= 65535 ? uint16_t(65535) : uint16_t(twips);
}

}  // namespace

ColumnWidthRules ReadColumnWidthRules(RAZAviZiredod* session, const char* properties, double percent_of) {
  // The option values are read into the session's second scratch text, so what it held before the
  // call is lost. ApplyColumnWidth and FitsWindow use the same buffer.
  char* value = session->ScratchText2;
  ColumnWidthRules rules{kDefaultPixelMultiplier, ColumnWidthUnit::kInches, percent_of};
  value[0] = '\0';
  if (properties && GetOptionValue(properties, "PixelMultiplier=", value)) {
    const long multiplier = std::strtol(value, nullptr, 10);
    // A multiplier outside 1 to 999, or a text without a number, keeps the default, so the later
    // division by it cannot be by zero.
    if (multiplier > 0 && multiplier <= long(kMaxPixelMultiplier)) rules.pixel_multiplier = uint32_t(multiplier);
  }
  value[0] = '\0';
  if (properties && GetOptionValue(properties, "DefaultWidthUnit=", value)) {
    // "px" is looked for first, so a value that holds both "px" and "%" means pixels.
    if (FindNoCase(value, "px")) rules.default_unit = ColumnWidthUnit::kPixels;
    else if (std::strchr(value, '%')) rules.default_unit = ColumnWidthUnit::kPercent;
  }
  return rules;
}

bool ApplyColumnWidth(RAZAviZiredod* session, const ColumnWidthRules& rules, const char* column_text, char* copy,
                      uint16_t* width, uint16_t* fixed) {
  char* value = session->ScratchText2;
  value[0] = '\0';
  if (!column_text || !GetOptionValue(column_text, "Width=", value)) return false;
  double w = std::strtod(value, nullptr);
  // strtod also reads words such as "inf" and "nan". They are refused before width and flag are
  // written, so the caller's defaults survive.
  if (!std::isfinite(w)) return false;
  ColumnWidthUnit unit = rules.default_unit;
  if (FindNoCase(value, "px")) unit = ColumnWidthUnit::kPixels;
  else if (std::strchr(value, '%')) unit = ColumnWidthUnit::kPercent;
  *fixed = 0;
  // The sign carries the fixed flag and the size stays: "-1.5" in inches becomes 1.5 with the flag
  // set, 2160 twips.
  if (w <= 0) {
    w = -w;
    *fixed = 1;
  }
  // The attribute's number: whole, and no larger than a 32-bit number.
  const long whole = w < kLargestWidthValue ? long(w) : long(kLargestWidthValue);
  // The attribute is added behind the text already in the copy. At its longest, with ten digits
  // and a percent sign, it takes 37 bytes with the closing zero, within the 60 kept for it.
  const size_t used = copy ? std::strlen(copy) : 0;
  // With 96 pixels per inch "120px" gives 120 / 96 * 1440 = 1800 twips. A percentage is taken of
  // the table's width: 50% of 9360 is 4680. Inches add no attribute.
  if (unit == ColumnWidthUnit::kPixels) {
    *width = ClampTwips(w / rules.pixel_multiplier * kTwipsPerInch);
    if (copy) std::snprintf(copy + used, kColumnWidthAttributeRoom, " CellHTMLOther=\"width='%ld'\"", whole);
  } else if (unit == ColumnWidthUnit::kPercent) {
    *width = ClampTwips(rules.percent_of * w / 100);
    if (copy) std::snprintf(copy + used, kColumnWidthAttributeRoom, " CellHTMLOther=\"width='%ld%%'\"", whole);
  } else {
    *width = ClampTwips(w * kTwipsPerInch);
  }
  return true;
}

namespace {

// A tracked copy of the text with room for the width attribute.
char* ColumnCopy(RAZAviZiredod* session, const char* text) {
  const size_t length = std::strlen(text);
  // The text, the attribute's room and the closing zero. The caller owns the copy and releases it
  // with TARNO_FREE.
  auto* copy = static_cast<char*>(TARNO_ALLOC(session, uint32_t(length + kColumnWidthAttributeRoom + 1), 0));
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

// Tracked copies of the given cell texts in the session's cell slots; false
// when a copy cannot be had (the slots filled so far are the caller's to
// release).
bool CopyCellTexts(RAZAviZiredod* session, char* const* cells) {
  for (int i = 0; i < kTextSlots; ++i) {
    // A null or empty text leaves its slot as it is, so the slots must have been released before,
    // or an older text would stay in this cell. Filling a slot does not free its old text either.
    if (!cells[i] || !*cells[i]) continue;
    session->Globals->CellTexts[i] =
        KavelAllocateString(session, __LINE__, __FILE__, cells[i], uint32_t(std::strlen(cells[i])));
    if (!session->Globals->CellTexts[i]) return false;
  }
  return true;
}

// Frees what the slots hold, so it must not run while a layout is lent: the column copies would be
// freed here and once more by ReleaseColumnCopies. The slots are nulled so that no freed pointer
// stays behind.
void ReleaseSlots(RAZAviZiredod* session) {
  for (char*& slot : session->Globals->CellTexts) {
    TARNO_FREE(session, slot);
    slot = nullptr;
  }
}

void ReleaseColumnCopies(RAZAviZiredod* session, TableColumnLayout* columns) {
  for (char*& text : columns->texts) {
    TARNO_FREE(session, text);
    text = nullptr;
  }
}

// The columns of a new table from the column texts; false when a column copy
// cannot be had (the copies made are released).
bool LayColumns(RAZAviZiredod* session, const ColumnWidthRules& rules, uint16_t table_width, uint16_t columns,
                const char* const* column_texts, TableColumnLayout* out) {
  *out = TableColumnLayout{};
  out->table_width = table_width;
  for (uint16_t i = 0; i < columns; ++i) {
    // Only the first 20 columns can have a text; a wider table gives the others an even share.
    const char* text = column_texts && i < kTextSlots ? column_texts[i] : nullptr;
    char* copy = nullptr;
    if (text && *text) {
      copy = ColumnCopy(session, text);
      if (!copy) {
        ReleaseColumnCopies(session, out);
        return false;
      }
      // Stored before the width is read, which is sound because ApplyColumnWidth extends the copy
      // in place and the pointer stays the same.
      out->texts[i] = copy;
    }
    // Whole twips, rounded down: 9360 over 7 columns gives 1337 each. The caller must have refused
    // a column count of 0 and one above the layout's arrays.
    uint16_t width = uint16_t(table_width / columns), fixed = 0;
    (void)ApplyColumnWidth(session, rules, text, copy, &width, &fixed);  // without a usable width: an even share
    out->widths[i] = width;
    out->fixed[i] = fixed;
  }
  return true;
}

bool FitsWindow(RAZAviZiredod* session, const char* properties) {
  char* value = session->ScratchText2;
  value[0] = '\0';
  // Only the first three characters count, in any case.
  return properties && GetOptionValue(properties, "TableWidth=", value) && EqualNoCase(value, "FIT", 3);
}

// The sub-definition that names the row to copy: empty for a Row chunk;
// false when the chunk is neither a table nor a row.
bool CopiedRowDefinition(const KavelRTChunk* chunk, uint16_t row, char* sub_definition, size_t size) {
  const chunkdef_info* last = LastChunkLevel(chunk);
  // A chunk without levels is treated as "everything" and so refused below.
  const int type = last ? int(last->type) : int(CHUNK_EVERYTHING);
  sub_definition[0] = '\0';
  if (type == CHUNK_TABLE) {
    // Row 0 stands for the first row.
    std::snprintf(sub_definition, size, "Row %u", unsigned(row ? row : 1));
    return true;
  }
  return type == CHUNK_ROW;
}

}  // namespace

uint16_t KavelRTChunk::AppendTable(uint16_t RowCount, uint16_t ColumnCount, const char* TableProperties, const char* Col1,
                                   const char* Col2, const char* Col3, const char* Col4, const char* Col5,
                                   const char* Col6, const char* Col7, const char* Col8, const char* Col9,
                                   const char* Col10, const char* Col11, const char* Col12, const char* Col13,
                                   const char* Col14, const char* Col15, const char* Col16, const char* Col17,
                                   const char* Col18, const char* Col19, const char* Col20) {
  return Guarded(this, [&]() -> uint16_t {
    const char* texts[kTextSlots] = {Col1,  Col2,  Col3,  Col4,  Col5,  Col6,  Col7,  Col8,  Col9,  Col10,
                                     Col11, Col12, Col13, Col14, Col15, Col16, Col17, Col18, Col19, Col20};
    // The array borrows the caller's texts for the length of this call; the worker makes its own
    // copies. The last argument, 1, appends, where InsertTable passes 0.
    return AppendTable(RowCount, ColumnCount, FitsWindow(Session, TableProperties) ? 1 : 0, TableProperties, texts, 1);
  });
}

uint16_t KavelRTChunk::InsertTable(uint16_t RowCount, uint16_t ColumnCount, const char* TableProperties, const char* Col1,
                                   const char* Col2, const char* Col3, const char* Col4, const char* Col5,
                                   const char* Col6, const char* Col7, const char* Col8, const char* Col9,
                                   const char* Col10, const char* Col11, const char* Col12, const char* Col13,
                                   const char* Col14, const char* Col15, const char* Col16, const char* Col17,
                                   const char* Col18, const char* Col19, const char* Col20) {
  return Guarded(this, [&]() -> uint16_t {
    const char* texts[kTextSlots] = {Col1,  Col2,  Col3,  Col4,  Col5,  Col6,  Col7,  Col8,  Col9,  Col10,
                                     Col11, Col12, Col13, Col14, Col15, Col16, Col17, Col18, Col19, Col20};
    return AppendTable(RowCount, ColumnCount, FitsWindow(Session, TableProperties) ? 1 : 0, TableProperties, texts, 0);
  });
}

uint16_t KavelRTChunk::AppendTable(uint16_t RowCount, uint16_t ColumnCount, int fit, const char* TableProperties,
                                   const char* const* column_texts, int append) {
  return Guarded(this, [&]() -> uint16_t {
    // Refused before any session state changes. The check also protects LayColumns, which divides
    // by the column count and fills one array entry per column.
    if (!TableSizeFits(RowCount, ColumnCount) || !Item) return kStatusMissingArgument;
    // A named object, so it lives until the method returns and covers the request sent below.
    const ChunkPlacement placement(this, append);
    SetTableViewSwitch(fit);
    SetTableHideFormulaSwitch(0);
    // Serves both as the width that percentages refer to and as the width shared out among columns
    // without one of their own.
    const uint16_t table_width = Item->DefaultTableWidth;
    const ColumnWidthRules rules = ReadColumnWidthRules(Session, TableProperties, table_width);
    // Must come before the lending, which overwrites all the slots without freeing what they hold.
    ReleaseSlots(Session);
    TableColumnLayout columns;
    const bool laid = LayColumns(Session, rules, table_width, ColumnCount, column_texts, &columns);
    if (laid) LendTableLayout(Session->Globals, columns);
    // Cleared ahead of the formula step and again at the end, so the caller is not left with a
    // length from this request.
    Session->ReturnLength = 0;
    Status = laid ? 0 : kStatusOutOfMemory;
    char* formula = Session->ScratchText3;
    formula[0] = '\0';
    if (!Status && TableProperties && GetOptionValue(TableProperties, "HideFormula=", formula) && formula[0]) {
      // A nonzero answer means the formula was not accepted. Status then holds back the request,
      // but the method goes on to the clean-up below, because the column copies are still lent.
      if (CompileFormulaToReturnArea(Session, formula, uint32_t(std::strlen(formula)))) {
        Error = kStatusMissingArgument;
        Status = kStatusBadInput;
      } else {
        SetTableHideFormulaSwitch(1);
      }
    }
    // Columns go first: a table of 3 rows and 4 columns sends 4, then 3.
    if (!Status) SendAppendRequest(this, append, kActionAppendTable, ColumnCount, RowCount, 0, 0, TableProperties, nullptr);
    // Switched off on success and failure alike, so the setting lasts for this request only.
    SetTableHideFormulaSwitch(0);
    if (laid) {
      // The slots are emptied before the copies are freed, so they do not point at released
      // memory. Without a layout there is nothing to do, as LayColumns has released its own
      // copies.
      TakeBackTableLayout(Session->Globals);
      ReleaseColumnCopies(Session, &columns);
    }
    Session->ReturnLength = 0;
    return Status;
  });
}

uint16_t KavelRTChunk::AppendRow(int CopyContents, uint16_t RowToCopy, char** cells, int append) {
  return Guarded(this, [&]() -> uint16_t {
    for (uint16_t slot = 1; slot <= 6; ++slot) CleanupEventRetString(slot);
    const ChunkPlacement placement(this, append);
    // Texts from an earlier call must go first, because CopyCellTexts skips empty cells and would
    // leave old texts in them.
    ReleaseSlots(Session);
    // A row without one of its cell texts is not added.
    if (cells && !CopyContents && !CopyCellTexts(Session, cells)) {
      // Also frees the copies made before the one that failed.
      ReleaseSlots(Session);
      Status = kStatusOutOfMemory;
      return Status;
    }
    // The same scratch text that the option readers write to, so none of them may run before
    // LocateTarget has used the definition.
    char* sub_definition = Session->ScratchText2;
    // A chunk that is neither a table nor a row: 20016, the method's own
    // answer (a script's dispatcher turns such a chunk away first, with
    // 20020, and never gets here).
    if (!CopiedRowDefinition(this, RowToCopy, sub_definition, kScratchTextSize)) {
      ReleaseSlots(Session);
      Error = kStatusNotTableOrRow;
      return kStatusNotTableOrRow;
    }
    const LocatedRecords row = LocateTarget(this, 0, sub_definition);
    // Cleared so that only the outcome below counts: a row that was not located, or the status of
    // the request itself.
    Status = 0;
    // A row that is not there is reported: nothing was added.
    if (row.found())
      AlterRichText(kActionAppendRow, row.first, row.last, CopyContents ? 1 : 0, 0, nullptr, nullptr, nullptr, nullptr);
    else Status = kStatusNotFound;
    // With CopyContents set no cell texts were copied, and the slots are still empty from the
    // release above.
    if (!CopyContents) ReleaseSlots(Session);
    return Status;
  });
}

uint16_t KavelRTChunk::AppendRow(int CopyContents, uint16_t RowToCopy, const char* Col1, const char* Col2,
                                 const char* Col3, const char* Col4, const char* Col5, const char* Col6,
                                 const char* Col7, const char* Col8, const char* Col9, const char* Col10,
                                 const char* Col11, const char* Col12, const char* Col13, const char* Col14,
                                 const char* Col15, const char* Col16, const char* Col17, const char* Col18,
                                 const char* Col19, const char* Col20) {
  return Guarded(this, [&]() -> uint16_t {
    const char* texts[kTextSlots] = {Col1,  Col2,  Col3,  Col4,  Col5,  Col6,  Col7,  Col8,  Col9,  Col10,
                                     Col11, Col12, Col13, Col14, Col15, Col16, Col17, Col18, Col19, Col20};
    // The cast only fits the worker's signature; the texts are read into copies and not written.
    return AppendRow(CopyContents, RowToCopy, const_cast<char**>(texts), 1);
  });
}

uint16_t KavelRTChunk::InsertRow(int CopyContents, uint16_t RowToCopy, const char* Col1, const char* Col2,
                                 const char* Col3, const char* Col4, const char* Col5, const char* Col6,
                                 const char* Col7, const char* Col8, const char* Col9, const char* Col10,
                                 const char* Col11, const char* Col12, const char* Col13, const char* Col14,
                                 const char* Col15, const char* Col16, const char* Col17, const char* Col18,
                                 const char* Col19, const char* Col20) {
  return Guarded(this, [&]() -> uint16_t {
    const char* texts[kTextSlots] = {Col1,  Col2,  Col3,  Col4,  Col5,  Col6,  Col7,  Col8,  Col9,  Col10,
                                     Col11, Col12, Col13, Col14, Col15, Col16, Col17, Col18, Col19, Col20};
    // The same worker as AppendRow, with 0 to insert the new row.
    return AppendRow(CopyContents, RowToCopy, const_cast<char**>(texts), 0);
  });
}

// `cells` may be null, which adds the row without cell texts. Otherwise it must have 20 entries,
// as CopyCellTexts reads that many.
uint16_t KavelRTChunk::InsertRow(int CopyContents, uint16_t RowToCopy, char** cells) {
  return Guarded(this, [&]() -> uint16_t {
    return AppendRow(CopyContents, RowToCopy, cells, 0);
  });
}

void LendTableLayout(SessionGlobals* g, const TableColumnLayout& layout) {
  g->table_width = layout.table_width;
  // Sets all the columns and not just those in use, so no width or flag of an earlier table
  // remains.
  for (int i = 0; i < kTableLayoutColumns; ++i) SetTableColumn(g, i, layout.widths[i], layout.fixed[i]);
  for (int i = 0; i < kTableColumnTexts; ++i) g->CellTexts[i] = layout.texts[i];
}

void TakeBackTableLayout(SessionGlobals* g) {
  // After this a later release of the slots cannot free texts that belong to the layout's owner.
  for (int i = 0; i < kTableColumnTexts; ++i) g->CellTexts[i] = nullptr;
}

uint16_t AppendTableOverLayout(KavelRTChunk* chunk, uint16_t rows, uint16_t columns, int fit,
                               const char* properties, const TableColumnLayout& layout) {
  if (!chunk || !chunk->Item) return kStatusBadInput;
  // Both checks come before the lending, so a refused call leaves the session's table fields as
  // they were.
  if (!TableSizeFits(rows, columns)) return kStatusMissingArgument;
  LendTableLayout(chunk->Session->Globals, layout);
  SetTableViewSwitch(fit);
  SetTableHideFormulaSwitch(0);
  chunk->Status = 0;
  chunk->Session->ReturnLength = 0;
  SendAppendRequest(chunk, int(chunk->AppendFlag), kActionAppendTable, columns, rows, 0, 0, properties, nullptr);
  // Done whatever the status, so the layout's texts are not left in the session when the caller
  // releases them.
  TakeBackTableLayout(chunk->Session->Globals);
  SetTableViewSwitch(0);
  chunk->Session->ReturnLength = 0;
  return chunk->Status;
}
