// What the link builders ask of a running HTML import.
#include "html/import/import_links.h"

#include "format/statuses.h"

// not built yet: the import's current node (none is a text node)
html_node* ImportCurrentTextNode(html_import_context*) { return nullptr; }
// not built yet: the colour of the import's link (none)
const char* ImportLinkColour(html_import_context*) { return ""; }
// not built yet: text nodes in the fonts of their elements (nothing is
// written; refused with a bad-input status)
[[nodiscard]] plat::STATUS CalcFontFromHTML(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
