// Layers: a div that CSS positions becomes a layer whose position, size,
// background, class and id pass to the layer builder as property words.
#pragma once
#include <string>

#include "platform/types.h"

struct html_import_context;
struct html_node;
struct rtaction_info;

// 1 when the node has a z-index other than 999, or a position, left, top,
// bottom or right; with `use_sheets` the import's style sheets count, else
// only the inline style.
int IsPositionedElement(html_import_context* import, html_node* node, int use_sheets);
// The layer's property words: "name='value' " for each of position, left,
// top, right, bottom, width, height and background-color that the node
// has, then LayerHTMLClass= and LayerHTMLID=; the quote is the first of the
// apostrophe, the double quote, the vertical bar and the tilde that the
// value lacks. A value that none can hold, or that holds a word of its own
// ("a top=9"), is left out.
std::string LayerProperties(html_import_context* import, html_node* node);
// Writes the layer at the node: its paragraph from the node's spacing, then
// the layer itself; the layer builder's status.
[[nodiscard]] plat::STATUS ConvertLayer(rtaction_info* context, html_import_context* import, html_node* node);
