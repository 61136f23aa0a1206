// The HTML version of a document.
#include "html/parser/doctype.h"

// not built yet: naming the resolved HTML version (none is named)
const char* HtmlVersionLabel(const html_lexer*) { return nullptr; }
