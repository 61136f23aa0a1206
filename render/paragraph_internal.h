// The state of one paragraph reference shared by the reference handler, the
// block writer and the list writer.
#pragma once
#include <cstdint>

#include "render/paragraph_records.h"
#include "render/render_context.h"

struct paragraph_ref {
  render_info* c;
  cdrecord_info* reference;
  uint16_t nested;
  uint16_t id = 0;              // the translated ID of the reference
  bool found = false;           // its definition is among ParagraphDefs
  bool keep_open = false;
  int list_kind = 0;            // 0 none, 1 numbered, 2 bulleted
  uint16_t css_index = 0;
  bool class_written = false;
  bool dropped = false;         // the list writer dropped the reference
  cdrecord_info* list_node = nullptr;

  // The definition in effect (entry ParagraphDefIndex, null when empty).
  cdrecord_info* definition() const {
    return c->ParagraphDefs && c->ParagraphDefIndex < kParagraphDefSlots
               ? c->ParagraphDefs[c->ParagraphDefIndex]
               : nullptr;
  }
  // The CSS text of the ID (of entry 0 when the ID has none); null when none.
  const char* css() const {
    return css_index < c->ParagraphCSSCount && css_index < kParagraphCSSSlots
               ? c->ParagraphCSSTexts[css_index]
               : nullptr;
  }
};

// Close and open with the element stack's write switch on, only when open.
int CloseIfOpen(render_info* context, const char* tag, int list_bound);
// A record right after the reference that begins a table or is a graphic
// (or a BEGIN naming one of these).
bool StartsTableOrGraphic(const cdrecord_info* record);
// The "</%s>" closing tag of a restored style's element, or "" when its
// element is missing or is not a plain tag name.
const char* RestoredElement(const css_rule* rule);
// The class of a restored style (its first condition "class"), or null.
const char* RestoredClass(const css_rule* rule);
// An attribute value with &, <, >, " and ' escaped.
void AppendEscapedAttribute(render_info* context, const char* value, uint32_t length);

// The lists: closing at the reference (true when it ended the handler), and
// opening lists and the item of a list paragraph.
bool CloseListsAtReference(paragraph_ref& p);
void OpenListParagraph(paragraph_ref& p);
// The block element of a paragraph that is no list item.
void OpenParagraphBlock(paragraph_ref& p);
// The line-height declaration for tiny text right after the reference ("" for none).
const char* TinyTextLineHeight(render_info* context, const cdrecord_info* reference, char* text);
