// The host's font style mappings over text runs: a run whose font a mapping
// matches opens that mapping's markup, which stays open over the runs that
// follow until one of them no longer matches.
#pragma once
#include <cstdint>

#include "render/render_context.h"

// 1 when the font ID satisfies the mapping's font specification and mask.
bool StyleMappingMatchesFont(const _StyleMapping_Info* mapping, uint32_t font_id);

// Fits the open font mappings to the font of a run about to be written:
// closes (from the top of OpenStyleMappings down) those that no longer match,
// with everything opened after them, forgets those whose closing markup a
// block or cell end has closed meanwhile, then opens the item's active font
// mappings (flag 4, not bound to paragraphs) that match and are not open yet,
// at most ten at a time.
void FitFontStyleMappings(render_info* context, uint32_t font_id);
