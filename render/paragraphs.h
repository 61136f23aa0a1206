// The document head and the paragraphs: the style classes of paragraph
// definitions and table-cell borders, the hidden-paragraph lists, the head's
// scripts and body opening, and the paragraph, block and list markup that
// paragraph references open.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"
#include "render/render.h"
#include "render/render_context.h"

class RAZAviZiredod;

// ---- style classes and the lists of the run (filled by the head)

// A text record of the range with more than its header, and the font its
// text is written in (that of a text companion just before it, else its own).
struct text_font {
  cdrecord_info* text;
  uint32_t font;
};
// The walks over the range that fill the run's lists and write the paragraph
// classes into the style block that the head opened, then end (or remove)
// that block. The range's text records and their fonts, in list order, are
// left in `texts` when given, for the head's font mappings.
void WriteStyleClasses(render_info* context, std::vector<text_font>* texts = nullptr);
// Stores the list definition in the first free slot of DefinitionSet unless
// it is there; nothing when every slot is taken.
void AddToDefinitionSet(render_info* context, cdrecord_info* definition);
// The pool copy of an equal text already interned, else a new copy; "" when
// the list is full or the copy fails.
const char* InternText(render_info* context, const char* text);
// The registered list definition whose stored ID equals the translated ID,
// when it is numbered / bulleted; else null.
cdrecord_info* FindNumberedListDefinition(render_info* context, uint16_t id);
cdrecord_info* FindBulletListDefinition(render_info* context, uint16_t id);
int IsHiddenParagraphID(render_info* context, uint16_t id);
// 1 and the index (when asked for) when the ID is in HideFormulaIds.
int FindParagraphIDIndex(render_info* context, uint16_t id, uint16_t* index);
int HasHideFormulaFlag(render_info* context, uint16_t id);
int IsConsolidatedParagraphTarget(render_info* context, uint16_t id);

// ---- the head

// The fixed style and script blocks for the tables and sections the range
// holds and for edit and read mode, at MainCursor.
void WriteHeadScripts(render_info* context);
// 1 and the URL of the note's (or its form's) background picture (at most
// 65,341 bytes) in `url`; else 0.
int FindBackgroundImage(RAZAviZiredod* session, plat::NOTEHANDLE note, plat::NOTEID form_note_id,
                        render_info* context, std::string* url);
// Adds a selector for the element and class at the head of the rule's
// selector list; nothing when both are null or empty.
void AddCssRuleSelector(css_rule* rule, const char* element, const char* class_name,
                        uint32_t combinator);
// Pops the stack down to the saved entry, appending every popped closing tag
// to text (4,096 bytes); the new top, or null for an empty stack.
open_element_info* PopElementsToText(render_info* context, uint16_t stack,
                                     open_element_info* saved, char* text);

// ---- paragraphs

// A table cell whose first paragraph needs no block element of its own.
int IsPlainCellParagraph(render_info* context, cdrecord_info* cell);
// A paragraph (from its reference, or the record given) that holds no text
// but blanks and tabs; true for null.
int IsEmptyParagraph(cdrecord_info* record);
// Every one of the first length characters is a blank or a tab.
int IsBlankText(const char* text, uint16_t length);

// ---- lists

// The registered list definition with the translated ID; null when none.
cdrecord_info* FindParagraphDefinitionNode(render_info* context, uint16_t id);
// The margin declarations of a list element into the style attribute open at
// MainCursor; 0, or 1028 when the reference has no list definition.
[[nodiscard]] uint16_t WriteListMarginStyle(render_info* context, cdrecord_info* reference, const char* css);
