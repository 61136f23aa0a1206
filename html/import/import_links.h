// What the link builders ask of a running HTML import: the node it stands
// at, the colour of the link it is in, and the text of a text node written
// in the fonts its elements give.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct html_import_context;
struct html_node;
struct rtaction_info;

// The node the import stands at when it is a text node; null otherwise.
html_node* ImportCurrentTextNode(html_import_context* import);
// The colour of the `font` element nearest around the node (at most 63
// characters); empty when none.
const char* ImportLinkColour(html_import_context* import);
// Writes the characters of the text node as text records in the font that
// its enclosing elements and their styles give.
[[nodiscard]] plat::STATUS CalcFontFromHTML(rtaction_info* context, html_import_context* import, html_node* node);
// The header of a text record (8 bytes, its font in bytes 4 to 7) in the
// font a text standing in the element's place takes: the face, attributes,
// size and colour its enclosing elements and their styles give.
void ElementTextFontHeader(rtaction_info* context, html_import_context* import, html_node* element, uint8_t* header);
