// The table renderer's own parts: the state of one ProcessXMLTable call, the
// readers of the table records, and the steps that the record loop runs for
// the table begin, the cells, the start tags and the tab, caption and
// click-forward forms.
#pragma once
#include <cstdint>
#include <string>

#include "render/elements/element_output.h"
#include "render/render_parts.h"
#include "richtext/construct/construct.h"
#include "richtext/records/records.h"

// Row display kinds of a table level (render_info::LevelRowDisplay).
enum : uint16_t { kRowDisplayBasic = 0, kRowDisplayTabbed = 1, kRowDisplayCaption = 2, kRowDisplayClick = 3 };

inline constexpr uint16_t kMaxTableWidth = 28800;  // twips
inline constexpr int kMaxColumns = 64;

// What the record loop does after a step.
enum class table_step { go_on, leave };

// One call of ProcessXMLTable.
struct table_call {
  render_info* c = nullptr;
  uint16_t element_type = 0;
  uint16_t level = 0;
  bool began_at_group = false;  // the call started at a BEGIN of a pre-table group
  bool opened_table = false;    // the call opened a table element for a range inside a table
  uint16_t status = 0;
  char* other = nullptr;        // extra HTML attributes of the table or the cell (pool text)
  char* caption = nullptr;      // "Caption=" of the table's extra attributes (pool text)
  int16_t data_mode = 0;        // "TarnoDataTable=" of the extra attributes taken
  cdrecord_info* pretable = nullptr;
  cdrecord_info* attributes = nullptr;
  cdrecord_info* border = nullptr;
  bool th_font = false;         // "AutoTHFont=" is given
  FontSpec th_spec[2]{};
  FontSpecGiven th_given[2]{};
  // The cells' padding declarations, formatted for the spacing they were
  // formatted from (a table's cells share it).
  struct {
    bool known = false;
    bool epub = false;
    int16_t vertical = 0, horizontal = 0;
    std::string text;
  } padding;
  std::string scratch;  // a cell's texts are built here, one at a time (it keeps its room)
};

// ---- record readers (0 beyond the record's length)
uint8_t RecordByte(const cdrecord_info* record, uint32_t offset);
bool IsGroupOf(const cdrecord_info* record, uint16_t group_signature, uint16_t element);
bool IsEmptyText(const cdrecord_info* record);
bool IsCell(const cdrecord_info* record);

// The six texts of an HTML-attributes record (0xFF7A, 0xFF7B), cut to the record.
struct html_texts {
  const char* text[6] = {};
  uint16_t length[6] = {};
};
enum : int { kHtmlId = 0, kHtmlClass = 1, kHtmlStyle = 2, kHtmlTitle = 3, kHtmlExtra = 4, kHtmlName = 5 };
html_texts ReadHTMLTexts(const cdrecord_info* record);

// The level whose state a table uses (levels past 9 share 9).
uint16_t StateLevel(uint16_t level);
// The record is not past the last record of the range.
bool InRenderRange(const render_info* c, const cdrecord_info* record);
// The pre-table record and table begin of a cell's table (from the cell's side
// block), null when unknown.
cdrecord_info* CellPreTable(const cdrecord_info* cell);
cdrecord_info* CellTableBegin(const cdrecord_info* cell);
// Calls visit for each record of the cell's own content (nested tables passed
// over) up to the next cell or table end; visit returns false to stop.
template <typename Visit>
void ForEachCellRecord(cdrecord_info* cell, Visit visit) {
  int depth = 0;
  for (cdrecord_info* r = cell ? cell->next : nullptr; r; r = r->next) {
    const uint16_t s = r->record_type;
    if (IsTableBeginSignature(s)) {
      ++depth;
      continue;
    }
    if (IsTableEndSignature(s)) {
      if (depth == 0) return;
      --depth;
      continue;
    }
    if (depth > 0) continue;
    if (IsTableCellSignature(s)) return;
    if (!visit(r)) return;
  }
}
// The records of a cell's own content that its start tag reads, each the
// first of its kind (null when the cell has none).
struct cell_content {
  const cdrecord_info* attributes = nullptr;        // the cell's HTML attributes
  const cdrecord_info* definition = nullptr;        // the paragraph definition in force first, before `attributes`
  const cdrecord_info* colour = nullptr;            // the cell colour
  const cdrecord_info* background_image = nullptr;  // the reference to the background picture
};
cell_content ReadCellContent(const render_info* c, cdrecord_info* cell);
// The record names an image resource as a cell's background picture.
bool IsBackgroundImageReference(const cdrecord_info* record);

// Calls visit for each cell of the table that begins at `begin` (depth 0).
template <typename Visit>
void ForEachTableCell(cdrecord_info* begin, Visit visit) {
  int depth = 0;
  for (cdrecord_info* r = begin ? begin->next : nullptr; r; r = r->next) {
    const uint16_t s = r->record_type;
    if (IsTableBeginSignature(s)) {
      ++depth;
    } else if (IsTableEndSignature(s)) {
      if (depth == 0) return;
      --depth;
    } else if (depth == 0 && IsTableCellSignature(s) && !visit(r)) {
      return;
    }
  }
}

// The style buffer (SideBuffer2); an empty text adds nothing.
void StyleAdd(render_info* c, const char* text);
void StyleAddFormat(render_info* c, const char* format, ...) __attribute__((format(printf, 2, 3)));
void StyleAddNumber(render_info* c, const char* before, int64_t number, const char* after = "");
const char* StyleText(render_info* c);
void StyleClear(render_info* c);
// Closes the tag when it is open in the innermost table (not past "</table>").
bool CloseInTable(render_info* c, const char* closing);
// Closes every "</ul>" and "</ol>" open in the current row, lowering the list depth.
void CloseListsInRow(render_info* c);
void CountImprovement(render_info* c);
bool DebugAbove(const render_info* c, uint16_t level);

// ---- extra attributes (pool texts of the call)
// The key is in the text (any value).
bool HasKey(const char* text, const char* key);
// The key's value is "Yes" (any case).
bool KeyIsYes(const char* text, const char* key);
void CutTrailingBlanks(char* text);
// Takes the table's extra attributes and caption from an HTML-attributes
// record; 263 when the pool has no room.
[[nodiscard]] uint16_t TakeTableAttributes(table_call& t, cdrecord_info* record);
// Replaces `other` with a copy of the cell record's extra attributes; 263.
[[nodiscard]] uint16_t TakeCellAttributes(table_call& t, const cdrecord_info* record);
void ReleaseOther(table_call& t, const char* exit);
void ReleasePoolTexts(table_call& t, const char* exit);

// ---- steps
table_step TableBegins(table_call& t);
table_step CellBegins(table_call& t);
table_step TableEnds(table_call& t);
// The table's start tag, caption and column group (CurrentRecord: the table
// begin; afterwards the record after it); 263.
[[nodiscard]] uint16_t WriteTableStartTag(table_call& t, cdrecord_info* begin);
// The table element opened for a range that starts at `cell` inside a table.
[[nodiscard]] uint16_t OpenEncapsulatingTable(table_call& t, cdrecord_info* cell);
// Border CSS of a border record (empty when it gives none).
std::string BorderCSSText(render_info* c, const cdrecord_info* border);
// The cellspacing and cellpadding attributes of the CSS-border branch.
void WriteSpacingAttributes(table_call& t);
// The table's border attribute of that width; in a book, the width other
// than 1 as the style's border.
void WriteTableBorder(render_info* c, int width);
// The start of a borderless table and its first row, laying out form
// controls; a book's HTML says "no border" in CSS.
const char* BorderlessTableStart(const render_info* c);
// vspace and hspace from the border record (outside EPUB mode).
void WriteOuterSpace(render_info* c, const cdrecord_info* border);
// The width mode of the level from the table begin and pre-table records.
void SetWidthMode(render_info* c, uint16_t level, const cdrecord_info* begin,
                  const cdrecord_info* pretable);

// Row start: the section keys of the cell in the row's first place (its
// HTML-attributes record `attributes`, null when none), the sections, header
// rows and "<tr".
[[nodiscard]] uint16_t WriteRowStart(table_call& t, cdrecord_info* place, const cdrecord_info* attributes);
// "<td" or "<th" with every attribute and ">" (`content`: the cell's,
// ReadCellContent's); 263.
[[nodiscard]] uint16_t WriteCellStartTag(table_call& t, cdrecord_info* cell, const cell_content& content);
// The cell's attributes after "<td" or "<th": width, colours, borders, spans.
// `content`: the cell's (ReadCellContent); `scope_written`: the tag has a
// scope from the cell's data flags.
[[nodiscard]] uint16_t WriteCellAttributes(table_call& t, cdrecord_info* cell, const cell_content& content,
                                           bool scope_written);
// The data-table attributes and the automatic id of a cell.
void WriteDataTableAttributes(table_call& t, cdrecord_info* cell, bool record_id, bool scope_written);
// The background colour of a cell: style declarations or a bgcolor
// attribute; `record` is the cell's cell-colour record (null when none),
// `attribute` receives the bgcolor attribute text (for the header rows), and
// with `write` it is written and kept for the level.
void CellBackground(table_call& t, cdrecord_info* cell, const cdrecord_info* record, bool write,
                    std::string* attribute);

// The background image of a cell from its reference record (null when
// none): CSS declarations and a background attribute, both empty when the
// cell has none; a status that ends the table.
uint16_t PrepareCellBackgroundImage(render_info* c, const cdrecord_info* reference, std::string* style,
                                    std::string* attribute);

// Tabbed, caption and click-forward tables.
void TabStripAtPreTable(table_call& t, cdrecord_info* pretable);
void WriteHeaderRows(table_call& t, cdrecord_info* cell);
// The row element's attributes of the three kinds; false for a basic table.
bool WriteRowDisplayAttributes(table_call& t, cdrecord_info* cell);
// The minimum-height style of a row; "" when none.
std::string MinHeightStyle(table_call& t, const char* format);
// The tab label of the row whose first cell is given (null when none).
const cdrecord_info* RowTabLabel(cdrecord_info* cell, std::string* label);
