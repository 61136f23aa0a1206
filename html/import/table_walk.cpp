// The walk's side of tables: the skeleton written at the table's start,
// the insertion point moved into each cell as the walk meets it, and the
// cell record completed from the cell's alignment, borders, vertical
// alignment, spans and background.
#include <cstdlib>
#include <cstring>
#include <string>

#include "html/import/borders.h"
#include "html/import/element_converters.h"
#include "html/import/import_context.h"
#include "html/import/rendered_sections.h"
#include "html/import/rendered_tables.h"
#include "html/import/import_sink.h"
#include "html/import/node_helpers.h"
#include "html/import/style_value.h"
#include "html/import/table_state.h"
#include "html/parser/parser.h"
#include "richtext/construct/construct.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

constexpr uint32_t kHeaderCellMark = 0x26FF7B;
constexpr uint8_t kWidthMax = 15;  // four bits a side
constexpr uint32_t kCellColourLength = 14;

bool IsTableRecord(uint16_t s, uint16_t outer, uint16_t nested) { return s == outer || s == nested; }

// The table's options for the converter: the caller's text with the
// table's border words after it.
std::string TableOptions(html_import_context* import, html_node* table) {
  std::string options = import->options ? import->options : "";
  char properties[1024] = "";
  (void)CalcCellBorderFromHTML(import, table, properties, sizeof properties);  // its answer only says whether both words were found
  const char* border = GetAttributeValue(table, "border");
  if (!border) return options + " " + properties;
  char value[kOptionValueMax + 1];
  if (import->options && GetOptionValue(import->options, "CellBorder=", value))
    return options + " " + value + " " + properties;
  const char side = border[0] ? border[0] : '1';
  return options + " CellBorder='" + std::string(4, side) + "' " + properties;
}

// A border width text: its number, or 1, 2 and 4 for thin, medium and thick;
// -1 without either.
int WidthNumber(const char* text) {
  if (!text) return -1;
  const char* p = text;
  while (*p == ' ') ++p;
  if (IsAsciiDigit(*p)) return int(std::strtol(p, nullptr, 10));
  if (FindNoCase(text, "thin")) return 1;
  if (FindNoCase(text, "medium")) return 2;
  if (FindNoCase(text, "thick")) return 4;
  return -1;
}

int BorderAttribute(const html_node* node) {
  const char* value = node ? GetAttributeValue(node, "border") : nullptr;
  if (!value) return -1;
  return value[0] ? int(std::strtol(value, nullptr, 10)) : 1;
}

// The width of one side of the cell (top, bottom, left or right).
int SideWidth(html_import_context* import, html_node* cell, html_node* row, const char* side, int fallback) {
  const std::string property = std::string("border-") + side + "-width";
  std::string value;
  if (const StyleValue own = ElementStyleOf(import, cell, property.c_str())) value = own.get();
  if (!value.empty() && FindNoCase(value.c_str(), "none")) {
    const StyleValue all = ElementStyleOf(import, cell, "border-width");
    if (all && !FindNoCase(all.get(), "none")) value = all.get();
  }
  if (value.empty() && row) {
    if (const StyleValue of_row = ElementStyleOf(import, row, property.c_str())) value = of_row.get();
    if (!value.empty() && FindNoCase(value.c_str(), "none")) {
      const StyleValue all = ElementStyleOf(import, cell, "border-width");
      value = all ? all.get() : "";
    }
  }
  if (value.empty()) return fallback;
  if (FindNoCase(value.c_str(), "none")) return fallback;
  const int width = WidthNumber(value.c_str());
  return width < 0 ? fallback : width;
}

int Clamp(int width) { return width < 0 ? 0 : width > kWidthMax ? kWidthMax : width; }

void SetAlignment(html_import_context* import, html_node* cell, cdrecord_info* pab) {
  if (pab->record_length < kPabJustify + 2) return;
  std::string align;
  if (const char* attribute = GetAttributeValue(cell, "align")) align = attribute;
  else if (const StyleValue css = ElementStyleOf(import, cell, "text-align")) align = css.get();
  uint16_t mode;
  if (CompareAsciiNoCase(align.c_str(), "center") == 0) mode = 3;
  else if (CompareAsciiNoCase(align.c_str(), "right") == 0) mode = 1;
  else if (CompareAsciiNoCase(align.c_str(), "justify") == 0) mode = 2;
  else return;
  WriteWord(pab->data + kPabJustify, mode);
}

// The value of the cell, its row or its table (CSS), else of their
// attribute.
std::string CellInherited(html_import_context* import, html_node* cell, html_node* row, html_node* table,
                          const char* property, const char* attribute) {
  for (html_node* node : {cell, row, table})
    if (node)
      if (const StyleValue css = ElementStyleOf(import, node, property)) return css.get();
  for (html_node* node : {cell, row, table})
    if (const char* value = node ? GetAttributeValue(node, attribute) : nullptr) return value;
  return {};
}

uint8_t VerticalFlags(uint8_t flags, const std::string& align) {
  flags &= uint8_t(~(table_cell::kCentred | table_cell::kBottom));
  if (CompareAsciiNoCase(align.c_str(), "middle") == 0 || CompareAsciiNoCase(align.c_str(), "center") == 0)
    flags |= table_cell::kCentred;
  else if (CompareAsciiNoCase(align.c_str(), "bottom") == 0)
    flags |= table_cell::kBottom;
  return flags;
}

// The cell records of the same table before this one that its area covers.
template <typename Apply>
void ForSpannedCells(cdrecord_info* cell, Apply&& apply) {
  const uint8_t row = cell->data[table_cell::kRow], column = cell->data[table_cell::kColumn];
  const int row_span = cell->data[table_cell::kRowSpan], column_span = cell->data[table_cell::kColumnSpan];
  if (row_span <= 1 && column_span <= 1) return;
  int depth = 0;
  for (cdrecord_info* node = cell->prev; node; node = node->prev) {
    const uint16_t s = node->record_type;
    if (IsTableRecord(s, kSigTableEnd, kSigNestedTableEnd)) ++depth;
    else if (IsTableRecord(s, kSigTableBegin, kSigNestedTableBegin) && --depth < 0) return;
    else if (depth == 0 && IsTableRecord(s, kSigTableCell, kSigNestedTableCell) && node->record_length >= table_cell::kLength) {
      const int r = node->data[table_cell::kRow], c = node->data[table_cell::kColumn];
      if (r <= row && r > row - row_span && c <= column && c > column - column_span) apply(node);
    }
  }
}

[[nodiscard]] plat::STATUS CellBackground(rtaction_info* context, html_import_context* import, html_node* cell,
                                          html_node* row, html_node* table, cdrecord_info* record) {
  std::string colour = CellInherited(import, cell, row, table, "background-color", "bgcolor");
  if (colour.empty() || CompareAsciiNoCase(colour.c_str(), "transparent") == 0) return 0;
  uint16_t index = 0, flags = 0;
  uint32_t rgb = 0;
  if (ParseColor(colour.c_str(), &index, &rgb, &flags) != 0) return 0;
  uint8_t* data = record->data;
  WriteWord(data + table_cell::kBackground, index);
  data[table_cell::kFlags] |= 0x10;
  uint8_t colour_record[kCellColourLength] = {uint8_t(kSigCellColour), uint8_t(kCellColourLength)};
  WriteWord(colour_record + 2, 1);
  colour_record[4] = uint8_t(rgb & 0xFF);
  colour_record[5] = uint8_t((rgb >> 8) & 0xFF);
  colour_record[6] = uint8_t((rgb >> 16) & 0xFF);
  cdrecord_info* before = import->insertion_point;
  const plat::STATUS status = AppendImportedRecord(colour_record, kSigCellColour, kCellColourLength, import);
  if (status) return status;
  import->insertion_point = before;  // the cell's content goes before its colour
  ForSpannedCells(record, [&](cdrecord_info* spanned) {
    spanned->data[table_cell::kFlags] |= 0x10;
    WriteWord(spanned->data + table_cell::kBackground, index);
  });
  (void)context;
  return 0;
}

// Completes the cell record: borders, vertical alignment and spans.
void CompleteCellRecord(html_import_context* import, html_node* cell, html_node* row, html_node* table,
                        cdrecord_info* record) {
  uint8_t* data = record->data;
  int fallback = BorderAttribute(row);
  if (fallback < 0) fallback = BorderAttribute(table);
  if (fallback < 0) fallback = 0;
  const int top = SideWidth(import, cell, row, "top", fallback);
  const int bottom = SideWidth(import, cell, row, "bottom", fallback);
  const int left = SideWidth(import, cell, row, "left", fallback);
  const int right = SideWidth(import, cell, row, "right", fallback);
  uint16_t widths = uint16_t(Clamp(left) | (Clamp(right) << 4) | (Clamp(top) << 8) | (Clamp(bottom) << 12));
  if (!widths) {
    const int all = Clamp(BorderAttribute(table));
    widths = uint16_t(all | (all << 4) | (all << 8) | (all << 12));
  }
  WriteWord(data + table_cell::kBorderWidths, widths);
  std::string valign;
  if (const StyleValue css = ElementStyleOf(import, cell, "vertical-align")) valign = css.get();
  else
    for (html_node* n : {cell, row, table})
      if (const char* value = n ? GetAttributeValue(n, "valign") : nullptr) {
        valign = value;
        break;
      }
  if (!valign.empty()) data[table_cell::kFlags] = VerticalFlags(data[table_cell::kFlags], valign);
  if (widths == table_cell::kCreatedWidths && data[table_cell::kBorders] == 0)
    data[table_cell::kBorders] = table_cell::kCreatedBorders;
  ForSpannedCells(record, [&](cdrecord_info* spanned) {
    WriteWord(spanned->data + table_cell::kBorderWidths, widths);
    spanned->data[table_cell::kBorders] = data[table_cell::kBorders];
    spanned->data[table_cell::kFlags] = uint8_t((spanned->data[table_cell::kFlags] & ~0xA0) | (data[table_cell::kFlags] & 0xA0));
  });
}

uint32_t HeaderScope(const html_node* cell) {
  const char* scope = GetAttributeValue(cell, "scope");
  const bool row = scope && FindNoCase(scope, "row");
  const bool col = scope && FindNoCase(scope, "col");
  return row && col ? 3 : row ? 2 : 1;
}

}  // namespace

[[nodiscard]] plat::STATUS StartTable(rtaction_info* context, html_import_context* import, html_node* node) {
  // The twisty table of a section: its div made the section's title bar.
  // A tab strip inside a table: its labels come back as the labels of the
  // tabbed table's rows.
  if (!node->first_child || ReadRenderedSection(import, node, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) ||
      (import->table_level >= 1 && IsTabStripTable(import, node, nullptr))) {
    import->walk_control = kWalkNextSibling;
    return 0;
  }
  import_table_state* tables = ImportTables(import);
  if (!tables) {
    import->walk_control = kWalkNextSibling;
    return kStatusOutOfMemory;
  }
  if (import->table_level + 1 >= kTableLevels) {
    import->walk_control = kWalkNextSibling;
    return kStatusTablesTooDeep;
  }
  html_node* first = node->first_child;
  if (first->tag == g_tags.colgroup && first->next) first = first->next;
  const int level = ++import->table_level;
  MarkRenderedTable(import, node, level);
  CountTableRowsAndColumns(import, first, &tables->rows, &tables->columns);
  // Without a row of its own (every row is the read-back's, or there is
  // none) the table is passed over as an empty one is.
  if (!tables->rows) {
    --import->table_level;
    import->walk_control = kWalkNextSibling;
    return 0;
  }
  tables->saved_pab[level] = ActionWriter(context)->last_pab_id;
  std::memset(&tables->grids[level], 0, sizeof(table_grid));
  tables->last_cell[level] = nullptr;
  tables->last_row_node[level] = tables->last_cell_node[level] = nullptr;
  FillTableSpanGrid(import, node->first_child);
  std::string options = TableOptions(import, node) + RenderedRowDisplay(import, level);
  char* caller_options = import->options;
  import->options = options.data();
  const plat::STATUS status = ConvertTable(tables->columns, tables->rows, import, context, node, level);
  import->options = caller_options;
  import->insertion_point = import->last_record;
  tables->saved_insertion[level] = import->last_record;
  return status;
}

[[nodiscard]] plat::STATUS CloseTable(rtaction_info*, html_import_context* import, html_node*) {
  import_table_state* tables = import->tables;
  if (import->table_level > 0 && tables) {
    const int level = import->table_level;
    if (tables->saved_insertion[level]) import->insertion_point = tables->saved_insertion[level];
    tables->saved_insertion[level] = nullptr;
    tables->last_cell[level] = nullptr;
    tables->last_row_node[level] = tables->last_cell_node[level] = nullptr;
    --import->table_level;
  }
  if (import->table_level == 0) import->insertion_point = nullptr;
  return import->status;
}

// The label row of the renderer's tabbed table: its label goes with the
// row after it.
[[nodiscard]] plat::STATUS StartTableRow(rtaction_info*, html_import_context* import, html_node* node) {
  if (IsTabLabelRow(import, node, nullptr, nullptr)) import->walk_control = kWalkNextSibling;
  return 0;
}

namespace {

// The cell's row is a label or header row of the renderer's table at this
// level or, from the second level on, of the enclosing one.
bool InReadBackRow(const html_import_context* import, html_node* cell) {
  const import_table_state* tables = import->tables;
  html_node* row = cell->parent;
  const int level = import->table_level;
  for (int at : {level, level - 1}) {
    if (!tables || at < 1) continue;
    if (tables->tabbed[at] && IsTabLabelRow(import, row, nullptr, nullptr)) return true;
    if (tables->caption[at] && IsCaptionTableRow(import, row, nullptr, nullptr)) return true;
  }
  return false;
}

}  // namespace

[[nodiscard]] plat::STATUS StartTableCell(rtaction_info* context, html_import_context* import, html_node* node) {
  if (import->table_level < 1) return 0;
  if (InReadBackRow(import, node)) {
    import->walk_control = kWalkEndLevel;
    return 0;
  }
  cdrecord_info* point = LocateCellRecord(node, import, nullptr, nullptr);
  if (!point) return 0;  // the content goes where the insertion point is
  if (point->record_type == kSigCellColour && point->prev) point = point->prev;
  import->insertion_point = point;
  cdrecord_info* record = point;
  for (; record && !IsTableRecord(record->record_type, kSigTableCell, kSigNestedTableCell); record = record->prev)
    if (record->record_type == kSigPabDefinition) SetAlignment(import, node, record);
  if (!record || record->record_length < table_cell::kLength) return 0;
  html_node* row = FindAncestorNamed(node, "tr");
  html_node* table = FindAncestorNamed(node, "table");
  CompleteCellRecord(import, node, row, table, record);
  plat::STATUS status = CellBackground(context, import, node, row, table, record);
  if (!status && node->tag == g_tags.th)
    status = AppendCDValueRecord(uint8_t(kSigDataFlags), HeaderScope(node), kHeaderCellMark, ActionWriter(context));
  if (!status) status = WriteRenderedRowLabel(context, import, node);
  return status;
}
