// A new table over a column layout the caller has lent the session (widths,
// fixed-width flags and column texts of SessionGlobals), as the script
// handlers lay it out from their arguments.
#pragma once
#include <cstdint>

class KavelRTChunk;

// Appends (or, with the chunk's append flag 0, inserts) a table of that
// many rows and columns over the lent layout; `fit` sets the table to fit
// the window. The layout's text slots stay the caller's. The status.
[[nodiscard]] uint16_t AppendTableOverLayout(KavelRTChunk* chunk, uint16_t rows, uint16_t columns, int fit,
                                             const char* properties);
