// Recognising the renderer's collapsible sections in a parsed page: the div
// form (a header div whose class carries the title colour and font, with a
// twisty character), the table form (the twisty in a cell) and the forms
// with a twisty image.
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <string>

#include "html/import/import_context.h"
#include "html/import/node_helpers.h"
#include "html/import/rendered_sections.h"
#include "html/import/style_chain.h"
#include "html/parser/parser.h"
#include "richtext/construct/construct.h"
#include "session/session.h"

namespace {

constexpr char kExpanded[] = "\xE2\x96\xBC";
constexpr char kCollapsed[] = "\xE2\x96\xB6";
constexpr uint16_t kTwistyBytes = 3;
constexpr const char* kNoSubject = "No subject";

bool Is(const html_node* node, const html_tag* tag) { return IsElementOf(node, tag); }

bool IsCell(const html_node* node) { return Is(node, g_tags.td) || Is(node, g_tags.th); }

// The text node's bytes as the lexer holds them.
bool TextBeginsWith(const html_import_context* import, const html_node* text, const char* bytes) {
  const html_lexer* lexer = import->lexer;
  const size_t length = std::strlen(bytes);
  if (!text || !lexer || !lexer->text || text->end > lexer->buffer_length || text->end < text->start) return false;
  return text->end - text->start >= length && std::memcmp(lexer->text + text->start, bytes, length) == 0;
}

// The first text below the node that is not blank, when it begins with a
// twisty character.
html_node* FindTwisty(const html_import_context* import, html_node* node) {
  html_node* text = FindNonBlankTextNode(import->lexer, node, nullptr, 0);
  if (TextBeginsWith(import, text, kExpanded) || TextBeginsWith(import, text, kCollapsed)) return text;
  return nullptr;
}

constexpr const char* kTwistySource = "_a_collapse";
constexpr const char* kTwistyAlt = "Inactive - section collapsed";

bool IsTwistyImage(const html_node* node) {
  if (!NodeNamed(node, "img")) return false;
  const char* source = GetAttributeValue(node, "src");
  if (source && FindNoCase(source, kTwistySource)) return true;
  const char* alt = GetAttributeValue(node, "alt");
  return alt && CompareAsciiNoCase(alt, kTwistyAlt) == 0;
}

// Whether the node is in the import's tree: the climb stops at its root or
// at a node the walk's style chain holds (one of the tree's), so that a deep
// tree is not climbed to its root for every div.
bool InImportTree(html_import_context* import, const html_node* node) {
  const StyleChain* chain = WalkStyleChain(import);
  bool in_tree = false;
  for (const html_node* n = node; n && !in_tree; n = n->parent)
    in_tree = n == import->root || (chain && chain->HoldsInTree(import, n));
  assert(in_tree == [&] {
    const html_node* top = node;
    while (top->parent) top = top->parent;
    return top == import->root;
  }());
  return in_tree;
}

// Whether the page can hold a twisty image below the node: every div asks
// for one in all of its content, so the whole tree is looked through once
// per walk. The walk may take nodes out of the tree, never put one in: a
// page without one stays without.
bool MayHoldTwistyImage(html_import_context* import, const html_node* node) {
  if (!import->root || !InImportTree(import, node)) return true;
  if (!import->twisty_images) {
    import->twisty_images = kTwistyImagesNone;
    const html_node* n = import->root;
    while (n && !IsTwistyImage(n)) {
      if (n->first_child) {
        n = n->first_child;
        continue;
      }
      while (n && !n->next) n = n->parent;
      if (n) n = n->next;
    }
    if (n) import->twisty_images = kTwistyImagesSome;
  }
  return import->twisty_images == kTwistyImagesSome;
}

// An img below the node (its sibling chain and below) that is a collapse
// twisty.
html_node* FindTwistyImage(html_import_context* import, html_node* node) {
  if (!node || !MayHoldTwistyImage(import, node)) return nullptr;
  if (html_node* img = FindElementWithAttribute(node, "img", "src", kTwistySource, 1)) return img;
  return FindElementWithAttribute(node, "img", "alt", kTwistyAlt, 0);
}

void CopyText(const html_import_context* import, const html_node* text, char* out, uint16_t size) {
  if (out && text) GetTextNodeText(import, text, out, size, "", 1, 0);
}

// The title beside the twisty: the rest of the twisty's text, else the next
// text below `within` when the twisty sits in a font or span element.
bool ReadTwistyTitle(const html_import_context* import, html_node* twisty, html_node* within, char* title) {
  if (twisty->end - twisty->start > kTwistyBytes) {
    if (!GetTextNodeText(import, twisty, title, kSectionTitleSize, "", 1, kTwistyBytes))
      std::strcpy(title, kNoSubject);
    return true;
  }
  if (!NodeNamed(twisty->parent, "font") && !NodeNamed(twisty->parent, "span")) return false;
  CopyText(import, FindNonBlankTextNode(import->lexer, within, twisty, 0), title, kSectionTitleSize);
  return true;
}

// The header class "sctnh-rrggbbFONT": the title colour and font.
void ReadHeaderClass(const char* header_class, uint32_t* title_font, uint32_t* title_colour,
                     uint16_t* colour_flags) {
  const size_t length = std::strlen(header_class);
  if (length > 11) {
    const std::string hex = "#" + std::string(header_class + 6, 6);
    uint16_t flags = 0;
    // A '#' and six characters are read as hex pairs: no colour word, so the
    // client preference plays no part.
    const uint32_t colour = ParseRGBValue(hex.c_str(), kClientPreferenceNotes, &flags);
    if (title_colour) *title_colour = colour;
    if (colour_flags) *colour_flags = flags;
  }
  if (length > 13 && title_font) *title_font = uint32_t(std::strtoul(header_class + 12, nullptr, 10));
}

int ReadDivForm(const html_import_context* import, html_node* section, char* title, uint32_t* title_font,
                uint32_t* title_colour, uint16_t* colour_flags) {
  html_node* header = section->first_child;
  if (!Is(header, g_tags.div)) return 0;
  const char* header_class = GetAttributeValue(header, "class");
  const char* marker = header_class ? std::strstr(header_class, "sctnh-") : nullptr;
  if (!marker) return 0;
  html_node* twisty = FindTwisty(import, header);
  if (!twisty || FindAncestorElement(twisty, "div", nullptr) != header || !title) return 0;
  ReadHeaderClass(marker, title_font, title_colour, colour_flags);
  return ReadTwistyTitle(import, twisty, header, title) ? 1 : 0;
}

int ReadTableForm(const html_import_context* import, html_node* section, char* title) {
  html_node* table = section->first_child;
  if (!Is(table, g_tags.table) || !title) return 0;
  html_node* cell = FindDescendantByTag(section, g_tags.td, 4, 1);
  html_node* twisty = cell ? FindTwisty(import, cell) : nullptr;
  if (!twisty || FindAncestorElement(twisty, "table", nullptr) != table) return 0;
  return ReadTwistyTitle(import, twisty, cell, title) ? 1 : 0;
}

// The first text of the cell that holds more than blanks.
void CopyCellText(const html_import_context* import, html_node* cell, char* out, uint16_t size) {
  CopyText(import, FindNonBlankTextNode(import->lexer, cell, nullptr, 0), out, size);
}

html_node* NextCell(html_node* cell) { return cell && Is(cell->next, g_tags.td) ? cell->next : nullptr; }

int ReadImageTableForm(html_import_context* import, html_node* table, char* first, char* title, char* last) {
  html_node* image = FindTwistyImage(import, table->first_child);
  if (!image) return -1;
  if (!first) return 1;
  html_node* cell = IsCell(image->parent) ? image->parent
                    : image->parent && IsCell(image->parent->parent) ? image->parent->parent
                                                                     : nullptr;
  if (!cell) return 0;
  if (html_node* next = NextCell(cell)) {
    cell = next;
    CopyCellText(import, cell, first, kSectionPartSize);
  }
  if (html_node* next = NextCell(cell)) {
    cell = next;
    if (title) CopyCellText(import, cell, title, kSectionTitleSize);
  }
  if (html_node* next = NextCell(cell))
    if (last) CopyCellText(import, next, last, kSectionPartSize);
  return 1;
}

int ReadImageForm(html_import_context* import, html_node* section, char* first, char* title, char* last) {
  html_node* head = section->first_child;
  const bool block = Is(head, g_tags.p) || Is(head, g_tags.div);
  html_node* image = FindTwistyImage(import, block ? head->first_child : head);
  if (!image || !image->parent) return 0;
  html_node* text = FindNonBlankTextNode(import->lexer, image->parent, nullptr, image->end);
  if (!text) return 0;
  if (first) first[0] = '\0';
  if (last) last[0] = '\0';
  CopyText(import, text, title, kSectionTitleSize);
  return 1;
}

// The node that holds the section's parts.
html_node* SectionNode(html_node* node) {
  if (Is(node, g_tags.table)) {
    html_node* div = node->parent;
    if (!Is(div, g_tags.div)) return nullptr;
    return FindDescendantByTag(div, g_tags.table, 2, 1) == node ? div : nullptr;
  }
  html_node* child = node->first_child;
  if (Is(child, g_tags.span) && !child->first_child && Is(child->next, g_tags.div)) return child->next;
  return node;
}

}  // namespace

int ReadRenderedSection(html_import_context* import, html_node* node, char* first, char* title, char* last,
                        uint32_t* title_font, uint32_t* title_colour, uint16_t* colour_flags) {
  if (!import || !node || !node->first_child) return 0;
  html_node* section = SectionNode(node);
  if (!section || !section->first_child) return 0;
  if (ReadDivForm(import, section, title, title_font, title_colour, colour_flags)) return 1;
  if (ReadTableForm(import, section, title)) return 1;
  if (Is(section->first_child, g_tags.table)) {
    const int answer = ReadImageTableForm(import, section->first_child, first, title, last);
    if (answer >= 0) return answer;
  }
  return ReadImageForm(import, section, first, title, last);
}
