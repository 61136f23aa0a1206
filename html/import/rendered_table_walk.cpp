// The walk's side of the renderer's tabbed, caption and click-forward
// tables: the table marked at its start, its label and header rows left to
// the read-back, and their texts written as the labels of the rows after
// them.
#include <cstring>

#include "html/import/import_context.h"
#include "html/import/node_helpers.h"
#include "html/import/rendered_tables.h"
#include "html/import/table_state.h"
#include "html/parser/parser.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"

namespace {

// Classifies a table once, when it opens, and keeps the answer as flags per nesting level in
// import->tables. The later calls only read those flags, so MarkRenderedTable has to run for a
// level before the display words, the row test or the label writer are asked about it. A row
// claimed by IsReadBackRow stays in the tree, and WriteRenderedRowLabel finds it again as the
// sibling before the row whose first cell is being written.
constexpr uint16_t kTabLabelKind = 2;

// Level 0 is refused as well as kTableLevels and above, so callers may index the flag arrays once
// this holds.
bool InLevels(int level) { return level >= 1 && level < kTableLevels; }

bool IsCell(const html_node* node) { return IsElementOf(node, g_tags.td) || IsElementOf(node, g_tags.th); }

// The row before `row` among its siblings, else null.
html_node* RowBefore(html_node* row) {
  for (html_node* node = row->previous; node; node = node->previous)
    if (IsElementOf(node, g_tags.tr)) return node;
  return nullptr;
}

bool IsFirstCellOfRow(html_node* cell) {
  for (html_node* node = cell->previous; node; node = node->previous)
    if (IsCell(node)) return false;
  return true;
}

}  // namespace

void MarkRenderedTable(html_import_context* import, html_node* table, int level) {
  import_table_state* tables = import->tables;
  if (!tables || !InLevels(level) || !table) return;
  html_node* first = table->first_child;
  // Each test runs only if the ones before it failed, so at most one flag is set. All three are
  // assigned every time, which clears the marks of an earlier table at the same level.
  tables->tabbed[level] = uint8_t(first && (IsTabLabelRow(import, first, nullptr, nullptr) ||
                                            GetTabRowTitle(import, first, nullptr)));
  tables->caption[level] = uint8_t(!tables->tabbed[level] && first && IsCaptionTableRow(import, first, nullptr, nullptr));
  tables->click[level] =
      uint8_t(!tables->tabbed[level] && !tables->caption[level] && IsClickForwardTable(import, table));
}

const char* RenderedRowDisplay(const html_import_context* import, int level) {
  const import_table_state* tables = import->tables;
  if (!tables || !InLevels(level)) return "";
  if (tables->tabbed[level]) return " RowDisplay=TABBED";
  if (tables->caption[level]) return " RowDisplay=CAPTIONS";
  if (tables->click[level]) return " RowDisplay=ANIMATED Transition=ADVANCE_ON_CLICK";
  return "";
}

bool IsReadBackRow(const html_import_context* import, int level, html_node* row) {
  const import_table_state* tables = import->tables;
  if (!tables || !InLevels(level) || !IsElementOf(row, g_tags.tr)) return false;
  // A row that GetTabRowTitle recognises by its own title is not claimed here, so it stays an
  // ordinary row even though its table is tabbed.
  if (tables->tabbed[level]) return IsTabLabelRow(import, row, nullptr, nullptr) != 0;
  if (tables->caption[level]) return IsCaptionTableRow(import, row, nullptr, nullptr) != 0;
  return false;
}

[[nodiscard]] plat::STATUS WriteRenderedRowLabel(rtaction_info* context, html_import_context* import, html_node* cell) {
  const import_table_state* tables = import->tables;
  const int level = import->table_level;
  // Stopping at later cells gives a row one label at most.
  if (!tables || !InLevels(level) || !cell || !IsFirstCellOfRow(cell)) return 0;
  html_node* row = cell->parent;
  if (!IsElementOf(row, g_tags.tr)) return 0;
  html_node* before = RowBefore(row);
  char label[kTabLabelSize] = "";
  bool found = false;
  if (tables->tabbed[level]) {
    // A label row with empty text counts as not found, so the row's own title is tried next.
    found = before && IsTabLabelRow(import, before, label, nullptr) && label[0];
    if (!found) found = GetTabRowTitle(import, row, label) && label[0];
  } else if (tables->caption[level]) {
    found = before && IsCaptionTableRow(import, before, label, nullptr) && label[0];
  }
  if (!found) return 0;
  return AppendNameRecord(kTabLabelKind, label, uint16_t(strnlen(label, kTabLabelSize - 1)), ActionWriter(context));
}
