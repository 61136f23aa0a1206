// Whether a node can have a CSS value at all: the look-ups of many
// properties on an element that has no style attribute and that no rule of
// the sheets applies to can all be skipped.
#pragma once

struct html_node;
struct css_stylesheet;

// False when GetStyleValue and GetStyleValueFromSheets find no value for
// the node whatever the property, with these sheets; true when they may.
bool MayHaveStyleValues(html_node* node, css_stylesheet* sheet, css_stylesheet* second);
