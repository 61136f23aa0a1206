// Counts of the elements of a note that the renderer improves.
#pragma once
#include <cstdint>

#include "platform/types.h"

inline constexpr int kRenderingCategories = 25;

// Adds to stats, for every composite-data item of the note, the number of
// elements in each category; a mask character "N" leaves its category out.
// 257 for note handle 0, the platform's status for a note whose items
// cannot be read, else 0.
[[nodiscard]] plat::STATUS CountRenderingElements(plat::NOTEHANDLE note, const char* mask, int32_t* stats);
