// The column widths of a table: shared equally, then given by col and
// colgroup widths or by the cells of the first rows, and scaled to a fixed
// table width.
#include <cstdlib>
#include <cstring>

#include "html/import/import_context.h"
#include "html/import/node_helpers.h"
#include "html/import/rendered_tables.h"
#include "html/import/style_value.h"
#include "html/import/table_state.h"
#include "html/parser/parser.h"
#include "session/session.h"

namespace {

constexpr float kTwipsPerInch = 1440.0f;
constexpr float kUnreadableInches = 6.0f;

// CSS width first, then the attribute; empty when neither.
std::string WidthOf(const html_import_context* import, html_node* node) {
  const StyleValue css = ElementStyleOf(import, node, "width");
  if (css) return css.get();
  const char* attribute = GetAttributeValue(node, "width");
  return attribute ? attribute : "";
}

// A width that begins with a digit: its twips (percent of the table width
// or a length). False for any other text.
bool ColumnWidth(const html_import_context* import, const std::string& text, uint16_t table_width, int columns,
                 uint16_t* twips) {
  if (text.empty() || !IsAsciiDigit(text[0])) return false;
  double value;
  if (text.find('%') != std::string::npos) {
    value = std::strtod(text.c_str(), nullptr) / 100.0 * table_width;
  } else {
    value = CssLengthToInches(import, text.c_str(), kUnreadableInches / float(columns)) * kTwipsPerInch;
  }
  // A width no column can hold keeps to the largest one.
  *twips = uint16_t(value > 65535 ? 65535 : value > 0 ? value : 0);
  return true;
}

}  // namespace

void ComputeColumnWidths(html_import_context* import, html_node* table, uint8_t column_count) {
  import_table_state* tables = ImportTables(import);
  const int level = import->table_level;
  if (!tables || level < 0 || level >= kTableLevels || !table) return;
  const int columns = column_count ? (column_count > kGridColumns ? kGridColumns : column_count) : 1;
  uint16_t* widths = tables->column_widths[level];
  const uint16_t table_width = tables->table_width[level];
  bool given[kGridColumns] = {};
  html_node* colgroup = nullptr;
  for (html_node* child = table->first_child; child && !colgroup; child = child->next)
    if (IsElementOf(child, g_tags.colgroup)) colgroup = child;
  const std::string width = WidthOf(import, table);
  const bool fixed = !width.empty() && width.find('%') == std::string::npos;
  for (int k = 0; k < kGridColumns; ++k) widths[k] = uint16_t(table_width / columns);
  int given_count = 0;
  auto give = [&](int k, html_node* node) {
    if (k >= columns || given[k]) return;
    if (ColumnWidth(import, WidthOf(import, node), table_width, columns, &widths[k])) {
      given[k] = true;
      ++given_count;
    }
  };
  if (colgroup) {
    const char* group_span = GetAttributeValue(colgroup, "span");
    if (IsElementOf(colgroup->first_child, g_tags.col) || !group_span) {
      int k = 0;
      for (html_node* col = colgroup->first_child; col && k < columns; col = col->next) {
        if (!IsElementOf(col, g_tags.col)) continue;
        const char* span = GetAttributeValue(col, "span");
        const long n = span ? std::strtol(span, nullptr, 10) : 1;
        for (long i = 0; i < (n < 1 ? 1 : n) && k < columns; ++i) give(k++, col);
      }
    } else {
      const long n = std::strtol(group_span, nullptr, 10);
      for (long k = 0; k < n && k < columns; ++k) give(int(k), colgroup);
    }
  }
  if (given_count == columns) return;  // the col elements decide
  {
    html_node* row = FindNamedNode(table->first_child, "tr", nullptr, nullptr, nullptr);
    for (; row && given_count < columns; row = row->next) {
      // The label and caption rows of the renderer's tables are no columns.
      if (!IsElementOf(row, g_tags.tr) || IsReadBackRow(import, level, row)) continue;
      for (html_node* cell = row->first_child; cell; cell = cell->next) {
        if (!IsElementOf(cell, g_tags.td) && !IsElementOf(cell, g_tags.th)) continue;
        uint8_t column = 0xFF;
        (void)LocateCellRecord(cell, import, nullptr, &column);  // the column comes back through its argument, 0xFF when unplaced
        if (column >= kGridColumns) break;
        if (CellSpan(cell, "colspan") > 1) break;
        give(column, cell);
      }
    }
  }
  if (!fixed) return;
  uint32_t sum = 0;
  for (int k = 0; k < columns; ++k) sum += widths[k];
  if (!sum || sum == table_width) return;
  const double ratio = double(table_width) / double(sum);
  if (ratio > 0.99 && ratio < 1.01) return;
  for (int k = 0; k < columns; ++k) widths[k] = uint16_t(widths[k] * ratio);
}
