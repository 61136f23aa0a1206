// The table begin: a table hidden by its paragraphs, the block closed before
// it, its number and level, the column widths of its first row, then the
// start tag.
#include "RAZAviZiredod.h"
#include "render/elements/table_internal.h"
#include "session/session.h"

namespace {

// Records passed over when walking back from a table begin to what stands
// before the table.
bool PassedBeforeTable(const cdrecord_info* r) {
  switch (r->record_type) {
    case kSigIgnore: case kSigParagraph: case kSigPabDefinition: case kSigStyleName:
    case kSigPabFormulaPair: case kSigBorder: case kSigPreTable: case kSigTabs:
    case kSigHtmlAttributes: case kSigBegin: case kSigEnd:
      return true;
    default:
      return IsEmptyText(r);
  }
}

// The record reached walking back from the table begin (null at the list's
// start); a pre-table record passed is handed out.
const cdrecord_info* RecordBeforeTable(cdrecord_info* begin, cdrecord_info** pretable) {
  cdrecord_info* r = begin->prev;
  while (r && PassedBeforeTable(r)) {
    if (pretable && r->record_type == kSigPreTable && !*pretable) *pretable = r;
    r = r->prev;
  }
  return r;
}

bool IsReference(const cdrecord_info* r) { return r && r->record_type == kSigPabReference; }

// A tabbed table of the enclosing level rendered with tabs keeps its div.
bool EnclosingKeepsDiv(const render_info* c) {
  const uint16_t level = StateLevel(c->TableLevel);
  if (c->TableLevel > 0 && c->LevelRowDisplay[level] == kRowDisplayTabbed &&
      (c->OptionFlagsB & genopt::TabbedTablesInCSS))
    return true;
  return (c->OptionFlagsB & genopt::SectionsInCSS) &&
         GetOpenElementValue(const_cast<render_info*>(c), 0, "</div>", 1) != 0;
}

void CloseBlockBefore(table_call& t, cdrecord_info* begin, bool skipped) {
  render_info* c = t.c;
  if (IsElementOpenBefore(c, 0, "</div>", "</td>", "</th>", "</table>")) {
    const cdrecord_info* reached = RecordBeforeTable(begin, nullptr);
    if (!EnclosingKeepsDiv(c) && !IsReference(reached))
      CloseOpenElementsNoText(c, 0, "</div>", 1, 1, 0, 0, 0);
    return;
  }
  if (!IsElementOpenBefore(c, 0, "</p>", "</td>", "</th>", "</table>")) return;
  cdrecord_info* pretable = nullptr;
  const cdrecord_info* reached = RecordBeforeTable(begin, &pretable);
  if (pretable && !t.pretable) t.pretable = pretable;
  if (IsReference(reached)) {
    if (!skipped) WriteLineBreak(c, 0, 0);
    c->LevelCellEmpty[StateLevel(c->TableLevel)] = 0;
  }
  CloseOpenElementsNoText(c, 0, "</p>", 1, 1, 0, 0, 0);
}

// Column widths of the first row, and whether a cell of it is under a column span.
void StoreColumnWidths(render_info* c, uint16_t level, cdrecord_info* begin) {
  uint16_t* widths = c->Session->Globals->table_render_widths[level];
  widths[0] = 0;
  c->LevelSpannedFirstRow[level] = 0;
  ForEachTableCell(begin, [&](cdrecord_info* cell) {
    if (RecordByte(cell, table_cell::kRow) != 0) return false;
    const uint8_t column = RecordByte(cell, table_cell::kColumn);
    if (column < kMaxColumns) {
      const int width = int(RecordWord(cell, table_cell::kRight)) - RecordWord(cell, table_cell::kLeft);
      widths[column] = static_cast<uint16_t>(width > 0 ? width : 0);
      if (column < kMaxColumns - 1) widths[column + 1] = 0;
    }
    if (RecordByte(cell, table_cell::kFlags) & 0x04) c->LevelSpannedFirstRow[level] = 1;
    return true;
  });
}

}  // namespace

table_step TableBegins(table_call& t) {
  render_info* c = t.c;
  cdrecord_info* begin = c->CurrentRecord;
  cdrecord_info* after_hidden = begin;
  const bool skipped = SkipHiddenTable(c, &after_hidden) != 0;
  StyleClear(c);
  CloseBlockBefore(t, begin, skipped);
  if (skipped) {
    c->CurrentRecord = after_hidden;
    return table_step::go_on;
  }
  if (c->TableLevel < kTableLevels - 1)
    ++c->TableLevel;
  else
    ++c->TableLevelOverflow;
  const uint16_t level = StateLevel(c->TableLevel);
  ++c->TabbedTableCount;
  c->LevelTableNumber[level] = static_cast<int16_t>(c->TabbedTableCount);
  c->LevelResumeRecord[level] = nullptr;
  c->LevelResumePending[level] = 0;
  StoreColumnWidths(c, level, begin);
  t.status = WriteTableStartTag(t, begin);
  return t.status ? table_step::leave : table_step::go_on;
}
