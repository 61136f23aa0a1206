// Text services of the renderer: formulas prepared for evaluation on a
// rendered item.
#pragma once
#include <cstdint>

#include "platform/types.h"
#include "render/render.h"
#include "render/render_context.h"

class RAZAviZiredod;

// Rewrites a compiled formula in place (room for `capacity` bytes) before
// it is evaluated for an item: with flag 128 "@ThisName" becomes the item's
// name in quotes and "@ThisValue" the name itself; the document-state
// functions (@IsNewDoc, @IsDocBeingLoaded, ...Recalculated, ...Mailed,
// ...Saved, ...Edited) become @Yes or @No by the flags (bits of 0xBF). The
// new length, or the old one when nothing changed or a step failed (also
// when the result would not fit). text_switch is passed to the platform and
// is 0 for every caller.
uint16_t PrepareHideWhenFormula(const char* field_name, uint16_t flags, int text_switch,
                                char* formula, uint16_t length, uint32_t capacity);

// 1 when every paragraph of the table that begins at *record is hidden (its
// paragraph definitions are on the run's hidden list, or it has none); the
// pointer then moves past the table's end. Else 0, the pointer unchanged.
int SkipHiddenTable(render_info* context, cdrecord_info** record);
// The same answer without moving anything or selecting a definition: 1 when
// SkipHiddenTable would skip the table that begins at `begin`.
int IsHiddenTable(render_info* context, cdrecord_info* begin);
