// The walk's side of tables: the skeleton written at the table's start,
// the insertion point moved into each cell as the walk meets it, and the
// cell record completed from the cell's alignment, borders, vertical
// alignment, spans and background.
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <string>

#include "html/import/borders.h"
#include "html/import/chain_lookups.h"
#include "html/import/css_presence.h"
#include "html/import/element_converters.h"
#include "html/import/import_context.h"
#include "html/import/import_paragraphs.h"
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

// The table's options stand in for the caller's while the table converts,
// and the caller's come back however the conversion ends (an abandoned one
// included: the context frees its options).
class TableOptionsInForce {
 public:
  TableOptionsInForce(html_import_context* import, char* options) : import_(import), caller_(import->options) {
    import->options = options;
  }
  ~TableOptionsInForce() { import_->options = caller_; }
  TableOptionsInForce(const TableOptionsInForce&) = delete;
  TableOptionsInForce& operator=(const TableOptionsInForce&) = delete;

 private:
  html_import_context* import_;
  char* caller_;
};

constexpr uint32_t kHeaderCellMark = 0x26FF7B;
constexpr uint8_t kWidthMax = 15;  // four bits a side

bool IsTableRecord(uint16_t s, uint16_t outer, uint16_t nested) { return s == outer || s == nested; }

// The table's options for the converter: the caller's text with the
// table's border words after it.
std::string TableOptions(html_import_context* import, html_node* table) {
  std::string options = import->options ? import->options : "";
  std::string properties;
  (void)CalcCellBorderFromHTML(import, table, &properties);  // its answer only says whether both words were found
  const char* border = GetAttributeValue(table, "border");
  if (!border) return options + " " + properties;
  // The caller's "CellBorder=" already stands in its options: its value is
  // not repeated as a word of its own, where it would read as an option.
  char value[kOptionValueMax + 1];
  if (import->options && GetOptionValue(import->options, "CellBorder=", value)) return options + " " + properties;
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

// A "border" attribute's width: an empty one counts 1 unless `empty_counts`
// is off; -1 without one.
int BorderAttribute(const html_node* node, bool empty_counts = true) {
  const char* value = node ? GetAttributeValue(node, "border") : nullptr;
  if (!value || (!value[0] && !empty_counts)) return -1;
  return value[0] ? int(std::strtol(value, nullptr, 10)) : 1;
}

// The cell's default border width: for a word processor's page the cell's
// own "border", replaced by the row's non-empty one, else the table's.
int DefaultBorderWidth(const html_import_context* import, html_node* cell, html_node* row, html_node* table) {
  int width = import->word_html ? BorderAttribute(cell) : -1;
  if (const int of_row = BorderAttribute(row, false); of_row >= 0) width = of_row;
  else if (const int of_table = BorderAttribute(table); of_table >= 0) width = of_table;
  return width < 0 ? 0 : width;
}

// One side of a cell: its name, the facing side of the cell beside it and
// how that cell is found.
struct CellSide {
  const char* name;
  const char* facing;
  html_node* (*neighbour)(const html_node*);
};
constexpr CellSide kTop{"top", "bottom", FindCellAbove};
constexpr CellSide kBottom{"bottom", "top", FindCellBelow};
constexpr CellSide kLeft{"left", "right", FindPreviousCell};
constexpr CellSide kRight{"right", "left", FindNextCell};

std::string StyleText(const html_import_context* import, html_node* node, const std::string& property,
                      bool reached = true) {
  if (!node) return {};
  const StyleValue value = ElementStyleIfReached(import, node, property.c_str(), reached);
  return value ? value.get() : "";
}

// A side given as "none": the cell's border-width, else the facing width of
// the cell beside it (its border-width when both speak of "none").
std::string WidthInsteadOfNone(const html_import_context* import, html_node* cell, const CellSide& side,
                               bool cell_reached) {
  std::string all = StyleText(import, cell, "border-width", cell_reached);
  if (!all.empty() && !FindNoCase(all.c_str(), "none")) return all;
  html_node* beside = side.neighbour(cell);
  if (!beside) return {};
  std::string facing = StyleText(import, beside, std::string("border-") + side.facing + "-width");
  const std::string shorthand = StyleText(import, cell, std::string("border-") + side.name, cell_reached);
  if (FindNoCase(shorthand.c_str(), "none") && FindNoCase(facing.c_str(), "none"))
    facing = StyleText(import, beside, "border-width");
  return facing;
}

constexpr int kSideNotGiven = -1;

// The width of one side of the cell; kSideNotGiven when neither the cell,
// the cell beside it nor the row speaks of that side.
int SideWidth(const html_import_context* import, html_node* cell, html_node* row, const CellSide& side,
              int fallback, CellReach reach) {
  const std::string property = std::string("border-") + side.name + "-width";
  std::string value = StyleText(import, cell, property, reach.cell);
  const bool none = CompareAsciiNoCase(value.c_str(), "none") == 0;
  if (none) value = WidthInsteadOfNone(import, cell, side, reach.cell);
  if (value.empty()) {
    value = StyleText(import, row, property, reach.row);
    if (CompareAsciiNoCase(value.c_str(), "none") == 0) value = StyleText(import, cell, "border-width", reach.cell);
  }
  if (value.empty()) return none ? fallback : kSideNotGiven;
  if (FindNoCase(value.c_str(), "none")) return fallback;
  const int width = WidthNumber(value.c_str());
  return width < 0 ? fallback : width;
}

// A side the page says nothing of takes the default width, or without one
// keeps the width the "CellBorder=" option gave the cell.
int WidthOrGiven(int width, int fallback, uint16_t given, int shift) {
  if (width != kSideNotGiven) return width;
  return fallback ? fallback : (given >> shift) & 0xF;
}

int Clamp(int width) { return width < 0 ? 0 : width > kWidthMax ? kWidthMax : width; }

void SetAlignment(html_import_context* import, html_node* cell, bool cell_reached, cdrecord_info* pab) {
  if (pab->record_length < kPabJustify + 2) return;
  std::string align;
  if (const char* attribute = GetAttributeValue(cell, "align")) align = attribute;
  else if (const StyleValue css = ElementStyleIfReached(import, cell, "text-align", cell_reached)) align = css.get();
  uint16_t mode;
  if (CompareAsciiNoCase(align.c_str(), "center") == 0) mode = 3;
  else if (CompareAsciiNoCase(align.c_str(), "right") == 0) mode = 1;
  else if (CompareAsciiNoCase(align.c_str(), "justify") == 0) mode = 2;
  else return;
  WriteWord(pab->data + kPabJustify, mode);
}

uint8_t VerticalFlags(uint8_t flags, const std::string& align) {
  flags &= uint8_t(~(table_cell::kCentred | table_cell::kBottom));
  if (CompareAsciiNoCase(align.c_str(), "middle") == 0 || CompareAsciiNoCase(align.c_str(), "center") == 0)
    flags |= table_cell::kCentred;
  else if (CompareAsciiNoCase(align.c_str(), "bottom") == 0)
    flags |= table_cell::kBottom;
  return flags;
}

// A right-aligned cell paragraph without a right border keeps its right
// margin at 99 per cent, not at the cell's edge.
void KeepRightAlignedTextOffTheEdge(cdrecord_info* pab) {
  constexpr uint32_t kRightPercentAt = kPabExtension + 10;
  constexpr uint16_t kRightAsOffset = 0x0400;
  if (pab->record_length < kPabExtendedLength || ReadWord(pab->data + kPabJustify) != 1) return;
  const uint16_t flags = ReadWord(pab->data + kPabFlags2);
  const bool full = (flags & kPabRightPercent) && ReadWord(pab->data + kRightPercentAt) == 100;
  if (!(flags & kRightAsOffset) && !full) return;
  WriteWord(pab->data + kPabFlags2, uint16_t((flags & ~kRightAsOffset) | kPabRightPercent));
  WriteWord(pab->data + kRightPercentAt, 99);
}

// Completes the cell record: borders, vertical alignment and spans.
void CompleteCellRecord(html_import_context* import, html_node* cell, html_node* row, html_node* table,
                        CellReach reach, cdrecord_info* record, cdrecord_info* pab) {
  uint8_t* data = record->data;
  const int fallback = DefaultBorderWidth(import, cell, row, table);
  const uint16_t given = ReadWord(data + table_cell::kBorderWidths);
  const int top = WidthOrGiven(SideWidth(import, cell, row, kTop, fallback, reach), fallback, given, 8);
  const int bottom = WidthOrGiven(SideWidth(import, cell, row, kBottom, fallback, reach), fallback, given, 12);
  const int left = WidthOrGiven(SideWidth(import, cell, row, kLeft, fallback, reach), fallback, given, 0);
  const int right = WidthOrGiven(SideWidth(import, cell, row, kRight, fallback, reach), fallback, given, 4);
  if (pab && right == 0) KeepRightAlignedTextOffTheEdge(pab);
  uint16_t widths = uint16_t(Clamp(left) | (Clamp(right) << 4) | (Clamp(top) << 8) | (Clamp(bottom) << 12));
  if (!widths) {
    const int all = Clamp(BorderAttribute(table));
    widths = uint16_t(all | (all << 4) | (all << 8) | (all << 12));
  }
  WriteWord(data + table_cell::kBorderWidths, widths);
  std::string valign;
  if (const StyleValue css = ElementStyleIfReached(import, cell, "vertical-align", reach.cell)) valign = css.get();
  else
    for (html_node* n : {cell, row, table})
      if (const char* value = n ? GetAttributeValue(n, "valign") : nullptr) {
        valign = value;
        break;
      }
  if (!valign.empty()) data[table_cell::kFlags] = VerticalFlags(data[table_cell::kFlags], valign);
  if (widths == table_cell::kCreatedWidths && data[table_cell::kBorders] == 0)
    data[table_cell::kBorders] = table_cell::kCreatedBorders;
  for (cdrecord_info* spanned : SpannedCellRecords(record)) {
    WriteWord(spanned->data + table_cell::kBorderWidths, widths);
    spanned->data[table_cell::kBorders] = data[table_cell::kBorders];
    spanned->data[table_cell::kFlags] = uint8_t((spanned->data[table_cell::kFlags] & ~0xA0) | (data[table_cell::kFlags] & 0xA0));
  }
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
  // In a list item what follows the table is more of the item, no new one.
  alignas(4) uint8_t item_text[kPabRecordSize];
  const bool in_item = ItemTextAfterTable(context, import, node, item_text);
  const int level = ++import->table_level;
  MarkRenderedTable(import, node, level);
  CountTableRowsAndColumns(import, first, &tables->rows, &tables->columns);
  tables->level_rows[level] = tables->rows;
  if (!tables->rows) {
    // Every row is the read-back's: the table is passed over as an empty
    // one is. Without any row it writes no table, and what it holds (its
    // caption) is walked where the table stands.
    tables->saved_insertion[level] = nullptr;
    if (FindDescendantByTag(node, g_tags.tr, 2, 1)) {
      --import->table_level;
      import->walk_control = kWalkNextSibling;
    }
    return 0;
  }
  if (in_item)
    if (plat::STATUS status = WriteSharedDefinition(import, item_text)) {
      --import->table_level;
      import->walk_control = kWalkNextSibling;
      return status;
    }
  // The import keeps its own paragraph in force; the writer's is not followed.
  tables->saved_pab[level] = ParagraphIdInForce(import);
  std::memset(&tables->grids[level], 0, sizeof(table_grid));
  tables->last_cell[level] = nullptr;
  tables->last_row_node[level] = tables->last_cell_node[level] = nullptr;
  FillTableSpanGrid(import, node->first_child);
  std::string options = TableOptions(import, node) + RenderedRowDisplay(import, level);
  tables->without_caller_options = !import->options || !import->options[0];
  plat::STATUS status = 0;
  {
    const TableOptionsInForce in_force(import, options.data());
    status = ConvertTable(tables->columns, tables->rows, import, context, node, level);
  }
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

// Whether CSS can reach the cell and its row: the walk's style chain knows
// it for the cell and for a row that is the cell's parent.
CellReach CellReachOf(const html_import_context* import, const ChainLookups& looks, html_node* cell,
                      html_node* row) {
  if (!row) return {looks.OwnMayHaveCss(), false};
  if (row == cell->parent) return {looks.OwnMayHaveCss(), looks.AboveMayHaveCss(1, row)};
  return {looks.OwnMayHaveCss(), MayHaveStyleValues(row, import->style_sheet, import->second_sheet)};
}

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
  cdrecord_info* pab = nullptr;
  const ChainLookups looks(import, node);
  for (; record && !IsTableRecord(record->record_type, kSigTableCell, kSigNestedTableCell); record = record->prev)
    if (record->record_type == kSigPabDefinition) {
      SetAlignment(import, node, looks.OwnMayHaveCss(), record);
      pab = record;
    }
  if (!record || record->record_length < table_cell::kLength) return 0;
  html_node* row = FindAncestorNamed(node, "tr");
  html_node* table = FindAncestorNamed(node, "table");
  const CellReach reach = CellReachOf(import, looks, node, row);
  CompleteCellRecord(import, node, row, table, reach, record, pab);
  plat::STATUS status = WriteCellBackground(import, node, row, table, reach, record);
  if (!status && node->tag == g_tags.th)
    status = AppendCDValueRecord(uint8_t(kSigDataFlags), HeaderScope(node), kHeaderCellMark, ActionWriter(context));
  if (!status) status = WriteRenderedRowLabel(context, import, node);
  return status;
}
