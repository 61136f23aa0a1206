// What the walks of the head and the body share.
#pragma once

struct html_import_context;
struct html_node;
struct rtaction_info;

// A style element read as CSS: no "type" attribute (its name compared
// exactly), one without a value, or "text/css" in any case.
bool IsCssStyleElement(const html_node* node);
// A text node: CSS inside a style element, nothing in the head, else a text
// run in the fonts of its elements (unless the link converter wrote it).
void ConvertTextNode(rtaction_info* context, html_import_context* import, html_node* node);
// The style sheet that the chunk carries ("UseStyleSheet="), read once per
// import into the document's sheet; a faulty sheet never fails the import
// (the status becomes 0).
void ReadChunkStyleSheet(rtaction_info* context, html_import_context* import);
