// The import's font-size table.
#include "html/import/css_fonts.h"

// not built yet: the font-size keywords (every word keeps the current size)
uint8_t CssFontSizeKeywordToPoints(html_import_context*, const char*, uint8_t current) { return current; }
