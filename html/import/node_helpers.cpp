// Attribute, ancestor and table-cell helpers over the parsed tree.
#include "html/import/node_helpers.h"

#include <algorithm>
#include <cstring>

#include "html/import/import_context.h"
#include "html/parser/parser.h"
#include "platform/charset.h"
#include "session/session.h"

namespace {

// The second name is optional. An empty one is dropped here, because NodeNamed would match it with
// an element whose name is empty.
bool NamedEither(const html_node* node, const char* name, const char* second) {
  return NodeNamed(node, name) || (second && *second && NodeNamed(node, second));
}

bool IsCell(const html_node* node) { return NodeNamed(node, "td") || NodeNamed(node, "th"); }

const html_node* EnclosingNamed(const html_node* node, const char* name) {
  for (; node; node = node->parent) {
    if (NodeNamed(node, name)) return node;
  }
  return nullptr;
}

// The enclosing td or th, looking no further up than a tr.
const html_node* EnclosingCell(const html_node* node) {
  // The walk starts at the node itself, so a cell is its own enclosing cell. Stopping at the tr
  // keeps a node that sits in an inner row but outside its cells from being taken for part of an
  // outer table's cell.
  for (; node && !NodeNamed(node, "tr"); node = node->parent) {
    if (IsCell(node)) return node;
  }
  return nullptr;
}

// Counts the cell's position in its own row, then counts it down over the cells of the adjacent
// row. For the third cell, position is 3 and reaches 0 at the third td or th there; a shorter row
// runs out first and gives null. Spans are not considered.
html_node* CellInNeighbourRow(const html_node* node, bool above) {
  const html_node* cell = EnclosingCell(node);
  // No tr lies between the node and its cell, or EnclosingCell would have given null, so this row
  // is above the cell and not inside it.
  const html_node* row = EnclosingNamed(node, "tr");
  if (!cell || !row) return nullptr;
  const html_node* other = above ? row->previous : row->next;
  // Only the immediate sibling is tried. At the first or last row it is null, which NodeNamed
  // answers with false.
  if (!NodeNamed(other, "tr")) return nullptr;
  int position = 0;
  for (const html_node* c = row->first_child; c; c = c->next) {
    if (IsCell(c)) ++position;
    if (c == cell) break;
  }
  for (html_node* c = other->first_child; c; c = c->next) {
    // The countdown must stay behind the IsCell test, so that text and other nodes between the
    // cells do not use up positions.
    if (IsCell(c) && --position == 0) return c;
  }
  return nullptr;
}

html_node* NeighbourCell(const html_node* node, bool before) {
  const html_node* cell = EnclosingCell(node);
  if (!cell) return nullptr;
  html_node* sibling = before ? cell->previous : cell->next;
  if (NodeNamed(sibling, "td")) return sibling;
  // A null result tells a caller that started at a cell that it has no td on that side; from
  // inside a cell the result is the cell.
  return cell == node ? nullptr : const_cast<html_node*>(cell);
}

}  // namespace

bool NodeNamed(const html_node* node, const char* name) {
  // The first letters settle most of the walks' tests without a call.
  return node && node->element && name && AsciiLower(node->element[0]) == AsciiLower(name[0]) &&
         CompareAsciiNoCase(node->element, name) == 0;
}

// When an attribute is repeated, the first record in the list wins.
html_attribute* FindAttributeRecord(const html_node* node, const char* name) {
  if (!node || !name) return nullptr;
  for (html_attribute* a = node->attributes; a; a = a->next) {
    if (a->name && AsciiLower(a->name[0]) == AsciiLower(name[0]) && CompareAsciiNoCase(a->name, name) == 0) return a;
  }
  return nullptr;
}

const char* GetAttributeValue(const html_node* node, const char* name) {
  const html_attribute* a = FindAttributeRecord(node, name);
  if (!a) return nullptr;
  return a->value ? a->value : "";
}

// With "tr" and "table" as the names, a td is asked first, then its row, then the table above that
// row. An attribute written without a value yields "", not null, and so ends the search.
const char* GetInheritedAttribute(const html_node* node, const char* name, const char* first,
                                  const char* second) {
  if (const char* own = GetAttributeValue(node, name)) return own;
  if (!first || !*first) return nullptr;
  const html_node* ancestor = FindAncestorNamed(node, first);
  if (const char* value = GetAttributeValue(ancestor, name)) return value;
  if (!ancestor || !second || !*second) return nullptr;
  // The search goes on from the first ancestor, so an element named `second` between the node and
  // that ancestor is not consulted.
  return GetAttributeValue(FindAncestorNamed(ancestor, second), name);
}

html_node* FindAncestorNamed(const html_node* node, const char* name) {
  if (!node || !name) return nullptr;
  for (html_node* up = node->parent; up; up = up->parent) {
    if (NodeNamed(up, name)) return up;
  }
  return nullptr;
}

html_node* FindAncestorElement(const html_node* node, const char* name, const char* second) {
  if (!node || !name || !*name) return nullptr;
  for (html_node* up = node->parent; up; up = up->parent) {
    if (up->type == StartTag && NamedEither(up, name, second)) return up;
  }
  return nullptr;
}

uint16_t CountAncestorElements(const html_node* node, const char* name, const char* second) {
  if (!node || !name || !*name) return 0;
  uint16_t count = 0;
  for (const html_node* up = node->parent; up; up = up->parent) {
    // The count stops at 65,535 instead of wrapping round to 0.
    if (up->type == StartTag && NamedEither(up, name, second) && count < UINT16_MAX) ++count;
  }
  return count;
}

html_node* FindCellAbove(const html_node* node) { return CellInNeighbourRow(node, true); }
html_node* FindCellBelow(const html_node* node) { return CellInNeighbourRow(node, false); }
html_node* FindPreviousCell(const html_node* node) { return NeighbourCell(node, true); }
html_node* FindNextCell(const html_node* node) { return NeighbourCell(node, false); }

int GetMetaCharset(const html_node* root, char* buffer) {
  if (!buffer) return 0;
  // Cleared before the first search step, so that the early returns leave an empty name too.
  buffer[0] = '\0';
  const html_node* head = root ? GetHeadElement(root) : nullptr;
  if (!head) return 0;
  for (const html_node* child = head->first_child; child; child = child->next)
    if (MetaDeclaredCharset(child, buffer)) return 1;
  return 0;
}

int CallerNamedCharset(const char* options, char* buffer) {
  buffer[0] = '\0';
  // An option with an empty value counts as not given. Unlike GetMetaCharset, this function needs
  // a buffer that is not null.
  return GetOptionValueN(options, "charset=", buffer, uint16_t(kMetaCharsetMax)) && buffer[0] ? 1 : 0;
}

uint16_t ParsedTextCharset(const html_import_context* import) {
  // This test comes first because a charset declared for the page no longer describes text that
  // the parser has decoded.
  if (g_parser_options.char_encoding != kEncodingRaw) return plat::CS_UTF8;
  return import && import->charset ? import->charset : uint16_t(plat::CS_LMBCS);
}

std::string ParsedTextInNotesSet(const html_import_context* import, std::string_view text) {
  return TextInNotesSet(text, ParsedTextCharset(import));
}

const char* ScanCssIdentifier(const char* position, const char* text, uint16_t length, char* buffer,
                              uint16_t size) {
  if (buffer && size) buffer[0] = '\0';
  if (!position || !text || !buffer || size < 2) return position;
  const char* end = text + length;
  if (position >= end || !IsAsciiLetter(*position)) return position;
  uint16_t n = 0;
  while (position < end && IsAsciiAlnum(*position) && n + 1 < size) buffer[n++] = *position++;
  buffer[n] = '\0';
  return position;
}

// Tag entries are compared by address, so the tag must be the very entry the node points to.
bool IsTag(const html_node* node, const html_tag* tag) { return node && tag && node->tag == tag && node->element; }

bool IsListTag(const html_node* node) { return IsTag(node, g_tags.ul) || IsTag(node, g_tags.ol); }

bool IsElementOf(const html_node* node, const html_tag* tag) {
  return node && tag && node->tag == tag && (node->type == StartTag || node->type == SelfClosingTag);
}
