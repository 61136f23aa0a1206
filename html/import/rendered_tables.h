// Tables that the renderer wrote in shapes of its own: the tab strip and
// the label rows of tabbed tables, rows titled with their tab label,
// caption header rows and click-forward tables. The tests only look at the
// tree; each answers 1 (recognised) or 0 and fills the outputs it is given
// (null outputs are left alone).
#pragma once
#include <cstdint>

#include "platform/types.h"

struct html_import_context;
struct html_node;
struct rtaction_info;

inline constexpr uint16_t kTabLabelSize = 128;  // label, title and caption buffers

// A table holding a tab marker (a font of size "4", else a tab image) that
// belongs to it and not to a table inside it; `label` gets the text after
// the marker.
int IsTabStripTable(const html_import_context* import, html_node* node, char* label);
// A row (or a table, through its spacer row or leading colgroup) whose cell
// holds a label table with a tab marker; `label` gets the label and `span`
// the span that styles it (cleared first).
int IsTabLabelRow(const html_import_context* import, html_node* node, char* label, html_node** span);
// A row (or the first row of a table) whose id holds "ttbl" and "row" and
// whose title is not empty; `title` gets the title in the platform's
// character set.
int GetTabRowTitle(const html_import_context* import, html_node* node, char* title);
// A header row of class "RTCapTblH" whose cell holds the caption table;
// `caption` gets its first text, `span` the first span of the cell
// (cleared first).
int IsCaptionTableRow(const html_import_context* import, html_node* node, char* caption, html_node** span);
// A table whose class holds "RTClkTbl".
int IsClickForwardTable(const html_import_context* import, html_node* node);

// The walk's use of the tests above. The table just opened at `level` is
// marked as the renderer's tabbed, caption or click-forward table from its
// first row-level node.
void MarkRenderedTable(html_import_context* import, html_node* table, int level);
// The option words that give the table at `level` the row display it was
// rendered from; "" for an ordinary table.
const char* RenderedRowDisplay(const html_import_context* import, int level);
// A row of the table at `level` that the read-back takes instead of the
// table: the label row of a tabbed table or the header row of a caption
// table. Such rows get no row of their own in the table.
bool IsReadBackRow(const html_import_context* import, int level, html_node* row);
// The first cell of a row of a tabbed or caption table: the label of the row
// (the label or header row before it, else the row's own title) as a table
// label; nothing for other cells and tables.
[[nodiscard]] plat::STATUS WriteRenderedRowLabel(rtaction_info* context, html_import_context* import, html_node* cell);
