// Cells of a table: spans and the cells they hide, rows covered by row
// spans, the row start, the cell's start tag, and the table element opened
// for a range that starts inside a table.
#include <string>

#include "RAZAviZiredod.h"
#include "render/elements/table_internal.h"
#include "session/session.h"

namespace {

// Decides whether the current cell record is written, passed over, or replaced by the cell whose
// span covers it, and emits the HTML for that. CellBegins drives the rest: it follows a pending
// resume record, opens an enclosing table when output starts inside one, settles spans, ends the
// previous cell and writes the row and cell start tags. The resume record and its pending flag are
// kept per table level in render_info and carry a jump from one call to the next. A step can
// return leave without an error; t.status tells a failure apart.
uint8_t Row(const cdrecord_info* cell) { return RecordByte(cell, table_cell::kRow); }
uint8_t Column(const cdrecord_info* cell) { return RecordByte(cell, table_cell::kColumn); }
uint8_t Flags(const cdrecord_info* cell) { return RecordByte(cell, table_cell::kFlags); }
// A span byte of 0 counts as 1; RecordByte also gives 0 where the record is too short.
bool HasUnitSpans(const cdrecord_info* cell) {
  return RecordByte(cell, table_cell::kRowSpan) <= 1 && RecordByte(cell, table_cell::kColumnSpan) <= 1;
}

// A row span counts table rows, so a row with no cell of its own must still be there, or the cells
// below would move up.
void WriteCoveredRow(render_info* c) {
  CloseInTable(c, "</td>");
  CloseInTable(c, "</th>");
  CloseInTable(c, "</tr>");
  Out(c, "<tr></tr>");
}

// Steps over the cells after `cell` to the first whose spans are both 1.
// Leaves at the table end (or the list's end), else makes that cell current.
table_step SkipCoveredCells(table_call& t, cdrecord_info* cell) {
  render_info* c = t.c;
  cdrecord_info* next = NextCellRecord(c, cell);
  while (IsCell(next) && !HasUnitSpans(next)) next = NextCellRecord(c, next);
  const bool at_end = !IsCell(next);
  // An empty row is due only if nothing of this row will be written. From row 2, column 0, a next
  // cell at row 3, column 0 means the row is used up; one at row 2, column 1 still fills it.
  if (Column(cell) == 0 && (at_end || (Column(next) == 0 && Row(next) == Row(cell) + 1)))
    WriteCoveredRow(c);
  if (at_end) {
    c->CurrentRecord = next ? next : FindTableEnd(c, cell);
    ReleasePoolTexts(t, "#2");
    return table_step::leave;
  }
  c->CurrentRecord = next;
  return table_step::go_on;
}

void ClosePreviousCell(render_info* c, uint16_t level) {
  CloseListsInRow(c);
  // The break is written only while a cell is open in this table, so that it lands inside that
  // cell.
  if ((c->OptionFlagsC & genopt::FillEmptyTableCells) && c->LevelCellEmpty[level] &&
      (IsElementOpenBefore(c, 0, "</td>", "</table>", nullptr, nullptr) ||
       IsElementOpenBefore(c, 0, "</th>", "</table>", nullptr, nullptr))) {
    WriteLineBreak(c, 0, 0);
    c->LevelCellEmpty[level] = 0;
  }
  if (!CloseInTable(c, "</th>")) CloseInTable(c, "</td>");
}

// OpenEncapsulatingTable sets both opened_table and TableOpenAcrossRuns, so the cells after it do
// not open a second table.
bool Encapsulates(const table_call& t) {
  const render_info* c = t.c;
  return !t.opened_table && (c->OptionFlagsB & genopt::EncapsulateTable) && !c->TableOpenAcrossRuns &&
         c->TableLevel == 0;
}

}  // namespace

table_step CellBegins(table_call& t) {
  render_info* c = t.c;
  c->InTableCell = 1;
  uint16_t level = StateLevel(c->TableLevel);
  // Returns to the cell noted earlier, once the pending flag is set. Both values are cleared so
  // that the jump happens once; a record that is not a cell goes back to the loop.
  if (c->LevelResumeRecord[level] && c->LevelResumePending[level]) {
    c->CurrentRecord = c->LevelResumeRecord[level];
    c->LevelResumeRecord[level] = nullptr;
    c->LevelResumePending[level] = 0;
    if (!IsCell(c->CurrentRecord)) return table_step::go_on;
  }
  c->LevelResumeRecord[level] = nullptr;
  cdrecord_info* cell = c->CurrentRecord;
  if (Encapsulates(t)) {
    t.status = OpenEncapsulatingTable(t, cell);
    if (t.status) return table_step::leave;
    level = StateLevel(c->TableLevel);
  }
  cdrecord_info* span = FindSpanningCell(c, cell);
  if (span && !CellSpanMatches(c, cell, span)) return SkipCoveredCells(t, cell);

  const bool hidden = Flags(cell) & table_cell::kSpanned;
  if ((Row(cell) == 0 && Column(cell) == 0) || hidden) {
    if ((Flags(cell) & table_cell::kMerged) && !c->LevelResumeRecord[level]) {
      c->LevelResumeRecord[level] = NextCellRecord(c, cell);
      c->LevelResumePending[level] = 0;
    }
  } else {
    ClosePreviousCell(c, level);
  }
  // With no cell to write here, a row that starts hidden becomes an empty row and the step leaves;
  // otherwise the covered cells are stepped over.
  if (!span) {
    if (Column(cell) == 0 && RowStartsHidden(c, cell)) {
      WriteCoveredRow(c);
      c->CurrentRecord = NextCellRecord(c, cell);
      ReleasePoolTexts(t, "#2");
      return table_step::leave;
    }
    return SkipCoveredCells(t, cell);
  }
  cdrecord_info* written = cell;
  // The covering cell comes later in the list, so it is written now, in this place. With cell 40
  // and span 47, 47 is written and the cell after 40 is noted for the return. A span with a lower
  // number is not pulled in.
  if (hidden && span != cell && span->record_number > cell->record_number) {
    written = span;
    c->LevelResumeRecord[level] = NextCellRecord(c, cell);
    c->LevelResumePending[level] = 0;
  }
  const cell_content content = ReadCellContent(c, written);
  if (IsFirstVisibleCellInRow(c, cell) && c->ChunkDefinitionKind != 6) {
    // The row's keys are the cell's in its place, also where a span's cell is written.
    const cdrecord_info* row_attributes = written == cell ? content.attributes : ReadCellContent(c, cell).attributes;
    t.status = WriteRowStart(t, cell, row_attributes);
    if (t.status) return table_step::leave;
  }
  if (!c->CurrentRecord) {
    t.status = kStatusBadInput;
    return table_step::leave;
  }
  // A hidden cell skips ClosePreviousCell, so an earlier cell may still be open in the row.
  if (IsElementOpenBefore(c, 0, "</td>", "</tr>", "</table>", nullptr)) CloseInTable(c, "</td>");
  if (IsElementOpenBefore(c, 0, "</th>", "</tr>", "</table>", nullptr)) CloseInTable(c, "</th>");
  StyleClear(c);
  c->ParagraphPending = 0;
  // A background picture that failed leaves the cell without it; the table
  // and the page after it go on.
  t.status = WriteCellStartTag(t, written, content);
  if (t.status) return table_step::leave;
  c->CurrentCellRecord = written;
  c->LevelFirstCell[level] = written;
  c->AtBlockStart = 1;
  ReleaseOther(t, "#2");
  // Goes on with the content of the cell written, which need not be the one the step began with.
  c->CurrentRecord = written->next;
  return table_step::go_on;
}

uint16_t OpenEncapsulatingTable(table_call& t, cdrecord_info* cell) {
  render_info* c = t.c;
  cdrecord_info* begin = CellTableBegin(cell);
  if (!begin) {
    begin = cell;
    while (begin && !IsTableBeginSignature(begin->record_type)) begin = PreviousCellRecord(c, begin, 0);
  }
  cdrecord_info* pretable = CellPreTable(cell);
  const cdrecord_info* attributes = nullptr;
  // Searches backwards from the table begin, so the nearest border and attributes win. Text, a
  // group's begin, or the end of a group other than a pre-table one ends the search, as what lies
  // before it is not this table's.
  for (cdrecord_info* r = begin ? begin->prev : nullptr; r; r = r->prev) {
    const uint16_t s = r->record_type;
    if (s == kSigPreTable) {
      if (!pretable) pretable = r;
      break;
    }
    if (s == kSigBegin || IsTextSignature(s)) break;
    if (s == kSigEnd && !IsGroupOf(r, kSigEnd, kSigPreTable)) break;
    if (s == kSigBorder && !t.border) t.border = r;
    if (s == kSigHtmlAttributes && !attributes) {
      const uint16_t status = TakeTableAttributes(t, r);
      if (status) return status;
      attributes = r;
    }
  }
  const uint16_t level = StateLevel(c->TableLevel);
  Out(c, "<table");
  bool id_written = false;
  if (attributes) {
    const html_texts h = ReadHTMLTexts(attributes);
    id_written = h.length[kHtmlId] != 0;
  }
  if (attributes) {
    // id, name, class and title as the start tag writes them; the style is not used.
    StyleClear(c);
    const html_texts h = ReadHTMLTexts(attributes);
    static const struct { int index; const char* name; } kNamed[] = {
        {kHtmlId, " id='"}, {kHtmlName, " name='"}, {kHtmlClass, " class='"}, {kHtmlTitle, " title='"}};
    for (const auto& n : kNamed) {
      if (!h.length[n.index]) continue;
      std::string value(h.text[n.index], h.length[n.index]);
      if (n.index == kHtmlId) value = UniqueRunId(c, value);  // the table's own start tag may hold it already
      Out(c, n.name);
      OutEscaped(c, value.data(), value.size());
      Out(c, "'");
    }
  }
  if (!id_written) Out(c, (" id='" + UniqueRunId(c, "tbl0") + "'").c_str());
  if (t.other && *t.other) WriteStoredAttributes(c, t.other);
  if (begin) SetWidthMode(c, level, begin, pretable);
  const bool sparse = c->OptionFlagsD & genopt::SparseTable;
  if (c->LevelFitToWindow[level] && (c->OptionFlagsA & genopt::StandardFontTags) &&
      !(sparse && !(c->OptionFlagsD & genopt::SparseTableWidth)) &&
      !(c->OptionFlagsB & genopt::HideFullPercent) && !HasKey(t.other, "width="))
    Out(c, " width='100%'");
  const bool css_mode = c->OptionFlagsA & genopt::CSSBorders;
  if (HasKey(t.other, "border=") || sparse || css_mode) {
    if (css_mode && !sparse) {
      StyleClear(c);
      WriteSpacingAttributes(t);
      const std::string css = BorderCSSText(c, t.border);
      const char* layout = c->LevelFixedLayout[level] && !c->LevelSpannedFirstRow[level]
                               ? "table-layout: fixed; overflow-wrap:break-word;"
                               : "";
      OutFormat(c, " style='%sborder-collapse: separate; %s%s%s'",
                c->InlineStyleOpen ? c->InlineStyleOpen : "", layout,
                c->InlineStyleClose ? c->InlineStyleClose : "", css.c_str());
      WriteOuterSpace(c, t.border);
    }
  } else {
    cdrecord_info* next = NextCellRecord(c, cell);
    if (IsCell(next) || !sparse) {
      StyleClear(c);
      // Without a next cell the width is 1. In a book the border may go into the style buffer,
      // hence the test after it.
      WriteTableBorder(c, IsCell(next) ? CellBorders(next).top : 1);
      if (*StyleText(c)) OutFormat(c, " style='%s'", StyleText(c));
    }
  }
  Out(c, ">");
  StyleClear(c);
  c->TableOpenAcrossRuns = 1;
  t.opened_table = true;
  // A range that starts in mid-row gets its row tag here; at column 0 the row start is left to
  // CellBegins.
  if (RecordByte(cell, table_cell::kColumn) != 0) {
    Out(c, "<tr>");
    PushOpenElement(c, 0, "</tr>");
  }
  ReleaseOther(t, "#1");
  return 0;
}
