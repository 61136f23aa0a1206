// The style-sheet reader of the HTML import: a small, forgiving reader of
// CSS text into a rule store.
#pragma once
#include <cstdint>

struct css_stylesheet;
struct html_import_context;

// Reads style-sheet text into the import's document style sheet or, without
// an import context, into the sheet that `other_sheet` points at (the
// renderer's). The sheet is made at the first call even when the text holds
// no rule. Element, id and class selectors and chains of them separated by
// blanks are read (each part must match the parent of the part after it),
// ":before" as a pseudo-element condition; selectors with anything else
// (hyphens, underscores, "*", ">", "+", attribute selectors, other
// pseudo-classes) are passed over with their block, as are comments, HTML
// comment wrappers and at-rules. Each rule keeps its block as text; a
// repeated selector appends its block to the rule it already has. Always 0:
// a style sheet never fails an import.
[[nodiscard]] uint16_t ParseStyleSheet(html_import_context* import, css_stylesheet** other_sheet, const char* text,
                                       uint32_t length);
