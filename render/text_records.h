// Text records: one text record, or a run of text records of one kind and
// font, written with its font markup, entities, tabs, line breaks and
// automatic links.
#pragma once
#include <cstdint>

#include "render/render_context.h"

// Renders the text run at CurrentRecord (a text record, or a BEGIN before
// one) and leaves CurrentRecord after the last record consumed. enclosing:
// the signature of the group the calling loop renders; for a text group
// the rest of the group is passed over, up to its END. blank_as_break: a
// text of blanks and tabs becomes one line break. The fourth number is not
// read. Always 0.
uint16_t ProcessXMLText(render_info* context, uint16_t enclosing, int blank_as_break, int unused);

// Writes the characters of a button's caption as a text run writes its own
// (entities, tabs, blanks, line breaks, block flushes), without automatic
// links and without the trailing-break rule; face: the caption's face number.
void WriteCaptionCharacters(render_info* context, const char* text, uint32_t length, uint8_t face);
// In BrixLinks and Ravelmont modes: DisabledScriptNote, when set, in italics
// (plain inside an open italic element), then cleared.
void WriteDisabledScriptNote(render_info* context);
// Closes the inline markup of a run (font, bold, italic, underline, strike,
// superscript, subscript) that is open on element stack 0, writing it.
void CloseRunMarkup(render_info* context);
// Markup from start to the cursor that repeats the text right before it is
// taken back.
void DropRepeatedMarkup(render_info* context, char* start);
