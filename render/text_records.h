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
