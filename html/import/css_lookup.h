// Looking up the value of a CSS property: within one declaration list
// (deriving it from the border, margin, padding and background shorthands
// when the list does not name it), and for an element of the parsed tree
// from its style attribute and the rules of the style sheets.
//
// A value comes with an ownership flag: 1 when it is a copy in the parser's
// memory that the caller frees with HtmlFree, 0 when it belongs to a
// declaration list. When no value is found the flag is left as it was.
#pragma once
#include <cstdint>

struct style_property;
struct html_node;
struct css_stylesheet;

// Names are used up to their first kCssNameMax characters.
inline constexpr uint32_t kCssNameMax = 119;

// The value of the property in the list, or null. Without a flag only an
// entry of that name is answered (and then the entry's own value).
char* LookupStyleProperty(style_property* list, const char* name, int32_t* owned);

// The value for the node: its own style attribute, else the rules of the
// sheets that apply to it (or to its nearest element when it is not one).
char* GetStyleValue(html_node* node, const char* name, int32_t* owned, css_stylesheet* sheet,
                    css_stylesheet* second);
// GetStyleValue without the node's own style attribute, for a caller that
// read that attribute already.
char* GetStyleValueFromSheets(html_node* node, const char* name, int32_t* owned, css_stylesheet* sheet,
                              css_stylesheet* second);
// The value read as a decimal integer (0 without digits), or `fallback`
// when there is none; 0 for a null node or an empty name. Unlike
// GetStyleValue it reads a rendered section's content div too.
int32_t GetStyleInteger(html_node* node, const char* name, css_stylesheet* sheet, css_stylesheet* second,
                        int32_t fallback);
// The value from the style sheets alone.
char* GetStyleSheetValue(html_node* node, const char* name, int32_t* owned, css_stylesheet* sheet,
                         css_stylesheet* second);
// The value from the inline style of a section that the renderer wrote
// (class "sctnc..." on the node, or on the last div child of an
// "RTSection..." node); no style sheet is consulted.
char* GetSectionStyleValue(html_node* node, const char* name, int32_t* owned);
