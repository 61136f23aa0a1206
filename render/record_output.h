// Output rendered into rich text (RecordOutput with an action context).
#pragma once
#include <cstdint>

#include "render/render_context.h"

// Writes the text as a paragraph of pass-through HTML through the action's
// record writer: a paragraph record; a paragraph definition with an ID above
// the rendered range's highest when the action's current one lies inside
// that range; a paragraph reference to it; the pass-through begin record;
// the text (in the rendered item's font); the pass-through end record. 0 or
// the writer's status.
[[nodiscard]] uint16_t WritePassthroughRecords(render_info* context, const char* text, uint32_t length);
