// Font specifications applied to and tested against the font of a text run.
#pragma once
#include <cstdint>

// 1 when every part the mask specifies of the font identifier (face,
// attributes, colour, size) matches the specification, else 0.
int FontMatchesSpec(const uint8_t* font_id, const void* font_spec, const void* font_mask);
