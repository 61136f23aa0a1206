// The HTML version that a document's doctype names and its content allows.
#pragma once

struct html_lexer;

// The name of the version the document resolves to, or null.
const char* HtmlVersionLabel(const html_lexer* lexer);
