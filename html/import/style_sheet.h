// The style-sheet parser of the HTML import.
#pragma once
#include <cstdint>

struct html_import_context;
struct render_info;

// Reads style-sheet text into the import's document style sheet or, without
// an import context, into the renderer's style sheet. 0 once read.
[[nodiscard]] uint16_t ParseStyleSheet(html_import_context* import, render_info* renderer, const char* text,
                         uint16_t length);
