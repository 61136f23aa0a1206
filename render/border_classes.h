// The cell-border classes of a run: one per combination of a cell's four
// border widths, collected by the head (which writes their rules) and named
// by the cells of the CSS-border mode.
#pragma once
#include <string>

#include "render/render_context.h"
#include "render/table_navigation.h"

// The class key of the widths: one character per width (0 to 9, then a to
// f) in the order top, right, bottom, left, so that no two combinations
// share a key.
void BorderClassKey(const cell_borders& widths, char key[5]);
// The declarations of the widths' class, without a final "; ".
std::string BorderDeclarations(const cell_borders& widths);
// The index of the run's class of that key, -1 when it was not collected.
int FindBorderClass(const render_info* context, const char* key);
// The declarations of a collected class text ("td.brdr<key> {" and its
// declarations): what follows the brace, the whole text when it has none.
const char* BorderClassDeclarations(const char* class_text);
