// The pieces of the document head, one concern per file.
#pragma once
#include "render/render_context.h"

// Picks the document's base font from the font counts of the walks, sets
// BaseFont and writes the body style it calls for.
void WriteBaseFont(render_info* context);
// The body tag (or the fragment's opening) with page colour, background
// picture and base-font colour.
void WriteBodyOpening(render_info* context);
// Clears the table renderer's state of every table level.
void ClearTableLevelStates(render_info* context);
