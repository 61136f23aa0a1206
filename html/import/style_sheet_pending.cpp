// The style-sheet parser of the HTML import.
#include "html/import/style_sheet.h"

#include "format/statuses.h"

uint16_t ParseStyleSheet(html_import_context*, render_info*, const char*, uint16_t) {
  // not built yet: the style-sheet parser (no rule is read; refused with a bad-input status)
  return kStatusBadInput;
}
