// Compound text: rich text put together in memory and written into an item
// of a note on close.
//
// The records written (canonical layout): one paragraph definition (0xFF82,
// 70 bytes: left and first-line margins 1,440 twips, one tab stop at 720;
// ID 1, or the first ID past those of rendered notes added before) ahead of
// the first paragraph of added text; each paragraph a paragraph record (129)
// and a reference to that definition (131); text in text records (0xFF85: the
// 32-bit font ID, then at most 16,000 bytes of text, cut between
// characters). Text added is split into paragraphs at every line break (CR
// LF or LF). On close the records go into items of the name (each item
// whole records, at most 40,000 bytes), replacing the note's items of that
// name.
//
// A note rendered with a form adds the records of the form's body, with
// every field record (form_fields.h) replaced by the note's value: a rich
// text field by the records of the note's items of that name, any other
// field by a text record of its value as text (list entries joined by the
// field's display separator) in the field's font. The records a field
// carries beside it (0xFFB0, 0xFFFE, 0xFFF7) go with it. Paragraph
// definition IDs of what is added are moved past those already used. Rich
// text inserted for a field may hold fields of its own, which are filled the
// same way, except a field naming an item already being inserted around it
// (names compared without regard to case) and any field nested more than 16
// deep: those add nothing.
#pragma once
#include "platform/types.h"

namespace plat {

using HCOMPOUNDTEXT = uint16_t;  // 0 = none

// The default font: face 1, no attributes, colour 0, 10 points.
inline constexpr uint32_t COMPOUND_TEXT_DEFAULT_FONT = 0x0A000001;

[[nodiscard]] STATUS CompoundTextCreate(NOTEHANDLE note, const char* item_name, HCOMPOUNDTEXT* text);
// Text in the platform's character set (font 0: the default font).
[[nodiscard]] STATUS CompoundTextAddText(HCOMPOUNDTEXT text, const char* data, uint32_t length, uint32_t font_id);
// Starts a new paragraph.
[[nodiscard]] STATUS CompoundTextAddParagraph(HCOMPOUNDTEXT text);
// The note rendered through a form (form 0: the note's own form).
// ERR_NOTE_NOT_FOUND without a form; ERR_NOT_RENDERABLE when the form has no
// body or it does not parse (nothing is added then).
[[nodiscard]] STATUS CompoundTextAddRenderedNote(HCOMPOUNDTEXT text, NOTEHANDLE note, NOTEHANDLE form,
                                   uint32_t flags);
// Writes the records into the note and ends the handle. On a failure the
// handle stays for CompoundTextDiscard.
[[nodiscard]] STATUS CompoundTextClose(HCOMPOUNDTEXT text);
[[nodiscard]] STATUS CompoundTextDiscard(HCOMPOUNDTEXT text);

}  // namespace plat
