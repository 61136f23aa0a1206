// Recognising the renderer's tabbed, caption and click-forward tables in a
// parsed page: the marks it writes (row ids and titles, header row classes,
// the tab marker font or image) and the texts beside them.
#include <algorithm>
#include <cstring>

#include "html/import/import_context.h"
#include "html/import/node_helpers.h"
#include "html/import/rendered_tables.h"
#include "html/parser/parser.h"
#include "session/session.h"

namespace {

constexpr char kGifDataPrefix[] = "data:image/gif;base64,";
constexpr size_t kTabImageUrlLength = 138;
constexpr uint16_t kTabImageWidth = 10;
constexpr uint16_t kTabImageHeight = 9;
constexpr uint32_t kGifHeaderChars = 16;  // twelve bytes: signature, width, height

bool Is(const html_node* node, const html_tag* tag) { return IsElementOf(node, tag); }
bool IsFilledText(const html_node* node) { return node && node->type == TextNode && node->end > node->start; }

bool HasAttributes(const html_node* node) { return node->attributes != nullptr; }

// The renderer's tab picture written into the page: a GIF data URL of 10
// by 9 pixels.
bool IsTabImageDataUrl(const char* src) {
  const size_t prefix = sizeof kGifDataPrefix - 1;
  if (!src || std::strlen(src) != kTabImageUrlLength || !EqualNoCase(src, kGifDataPrefix, prefix)) return false;
  unsigned char header[kGifHeaderChars] = {};
  if (DecodeBase64(src + prefix, header, kGifHeaderChars) < 10) return false;
  if (std::memcmp(header, "GIF8", 4) != 0) return false;
  const uint16_t width = uint16_t(header[6] | (header[7] << 8));
  const uint16_t height = uint16_t(header[8] | (header[9] << 8));
  return width == kTabImageWidth && height == kTabImageHeight;
}

bool IsTabDataImage(const html_node* node) {
  return NodeNamed(node, "img") && IsTabImageDataUrl(GetAttributeValue(node, "src"));
}

// A tab image among the node's sibling chain and below, by the renderer's
// marks in their order.
html_node* FindTabImage(html_node* node) {
  if (html_node* img = FindElementWhere(node, IsTabDataImage)) return img;
  if (html_node* img = FindElementWithAttribute(node, "img", "src", "_a_tabletab", 1)) return img;
  if (html_node* img = FindElementWithAttribute(node, "img", "src", "icons/folderp.gif", 1)) return img;
  return FindElementWithAttribute(node, "img", "alt", "TableTab", 0);
}

html_node* FindMarkerFont(html_node* node) { return FindElementWithAttribute(node, "font", "size", "4", 0); }

void CopyLabel(const html_import_context* import, const html_node* text, char* out) {
  if (out && IsFilledText(text)) GetTextNodeText(import, text, out, kTabLabelSize, "", 1, 0);
}

// A colgroup right before a row stands for the row.
html_node* RowOfColgroup(html_node* node) {
  if (Is(node, g_tags.colgroup) && Is(node->next, g_tags.tr)) return node->next;
  return node;
}

// The renderer's spacer row: a tr without attributes whose first cell is an
// empty td.
bool IsSpacerRow(const html_node* row) {
  return Is(row, g_tags.tr) && !HasAttributes(row) && Is(row->first_child, g_tags.td) && !row->first_child->first_child;
}

// The row a label or caption test reads: past a table's spacer row or
// leading colgroup, and past a spacer row itself.
html_node* HeaderRow(html_node* node) {
  if (Is(node, g_tags.table)) {
    html_node* first = node->first_child;
    if (IsSpacerRow(first) && first->next && first->next->first_child) return first->next;
    if (Is(first, g_tags.colgroup) && Is(first->next, g_tags.tr)) return first->next;
    return node;
  }
  if (IsSpacerRow(node) && node->next && node->next->first_child) return node->next;
  return node;
}

// The cell that holds the row's inner table, directly or in a div that is
// the cell's first child; null when the shape differs or the cell is empty.
html_node* InnerTableCell(html_node* row) {
  html_node* table = FindNamedNode(row->first_child, "table", nullptr, nullptr, nullptr);
  if (!Is(table, g_tags.table)) return nullptr;
  html_node* parent = table->parent;
  html_node* cell = nullptr;
  if (Is(parent, g_tags.td) && parent->first_child == table) cell = parent;
  else if (Is(parent, g_tags.div) && parent->first_child == table && Is(parent->parent, g_tags.td) &&
           parent->parent->first_child == parent)
    cell = parent->parent;
  return cell && cell->first_child ? cell : nullptr;
}

html_node* SpanAround(html_node* text) {
  if (Is(text->parent, g_tags.span)) return text->parent;
  if (text->parent && Is(text->parent->parent, g_tags.span)) return text->parent->parent;
  return nullptr;
}

html_node* FirstTableAbove(html_node* node) {
  for (html_node* up = node->parent; up; up = up->parent)
    if (Is(up, g_tags.table)) return up;
  return nullptr;
}

}  // namespace

int IsTabStripTable(const html_import_context* import, html_node* node, char* label) {
  if (!Is(node, g_tags.table) || !node->first_child) return 0;
  html_node* marker = FindMarkerFont(node->first_child);
  html_node* label_node = marker ? marker->next : nullptr;
  if (!label_node) {
    marker = FindTabImage(node->first_child);
    label_node = marker ? FindTextNodeAfter(marker->parent, nullptr, 0) : nullptr;
  }
  if (!marker || !label_node) return 0;
  if (FirstTableAbove(marker) != node) return 0;
  CopyLabel(import, label_node, label);
  return 1;
}

int IsTabLabelRow(const html_import_context* import, html_node* node, char* label, html_node** span) {
  if (span) *span = nullptr;
  if (!node || !node->first_child) return 0;
  html_node* row = HeaderRow(RowOfColgroup(node));
  html_node* cell = row->first_child ? InnerTableCell(row) : nullptr;
  if (!cell) return 0;
  html_node* marker = FindMarkerFont(cell);
  html_node* label_node = marker ? marker->next : nullptr;
  if (!label_node) {
    marker = FindTabImage(cell->first_child);
    if (!marker) return 0;
    label_node = FindTextNodeAfter(cell->parent, nullptr, 0);
  }
  if ((!label && !span) || !IsFilledText(label_node)) return 1;
  if (span) *span = SpanAround(label_node);
  CopyLabel(import, label_node, label);
  return 1;
}

int GetTabRowTitle(const html_import_context* import, html_node* node, char* title) {
  if (!node || !node->first_child) return 0;
  html_node* row = nullptr;
  if (Is(node, g_tags.table)) {
    html_node* first = node->first_child;
    row = Is(first, g_tags.tr) ? first : Is(first, g_tags.colgroup) && Is(first->next, g_tags.tr) ? first->next : nullptr;
  } else if (Is(node, g_tags.tr)) {
    row = node;
  } else if (Is(node, g_tags.colgroup) && Is(node->next, g_tags.tr)) {
    row = node->next;
  }
  if (!row) return 0;
  const char* id = GetAttributeValue(row, "id");
  const char* value = GetAttributeValue(row, "title");
  if (!id || !FindNoCase(id, "ttbl") || !FindNoCase(id, "row") || !value || !*value) return 0;
  if (title) {
    // The whole value is translated and the translation cut between
    // characters: the page's bytes say nothing of how long it comes out.
    const uint16_t charset = ParsedTextCharset(import);
    const uint16_t in = uint16_t(std::min<size_t>(std::strlen(value), kWholeText - 1));
    const uint16_t n = TranslateToLMBCS(nullptr, value, in, title, kTabLabelSize, charset);
    title[n < kTabLabelSize ? n : kTabLabelSize - 1] = '\0';
  }
  return 1;
}

int IsCaptionTableRow(const html_import_context* import, html_node* node, char* caption, html_node** span) {
  if (span) *span = nullptr;
  if (!node) return 0;
  node = RowOfColgroup(node);
  if (!node->first_child) return 0;
  html_node* row = Is(node, g_tags.table) ? HeaderRow(node) : node;
  const char* type = Is(row, g_tags.tr) ? GetAttributeValue(row, "class") : nullptr;
  if (!type || !std::strstr(type, "RTCapTblH")) return 0;
  html_node* cell = InnerTableCell(row);
  if (!cell) return 0;
  if (span) *span = FindNamedNode(cell->first_child, "span", nullptr, nullptr, nullptr);
  CopyLabel(import, FindTextNodeAfter(cell, nullptr, 0), caption);
  return 1;
}

int IsClickForwardTable(const html_import_context*, html_node* node) {
  if (!Is(node, g_tags.table)) return 0;
  const char* type = GetAttributeValue(node, "class");
  return type && std::strstr(type, "RTClkTbl") ? 1 : 0;
}
