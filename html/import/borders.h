// The border words of an element (" BorderThicknessTop='1px'",
// " BorderStyle='solid'", " OuterLeft='10'" ...) and the cell border words
// of a table, collected from CSS and HTML attributes for the rich text
// construction, which turns them into border records.
#pragma once
#include <string>

struct html_import_context;
struct html_node;

// The element's border words, whole. With `suppress_zero`, thickness words
// whose value begins with 0 are left out. A value from the page stands as
// its word's value only: one that would read as a word of its own is left
// out with its word.
std::string CalcBorderSetFromHTML(html_import_context* import, html_node* node, int suppress_zero);
// Appends " CellBorderColor='...'" and " CellBorderStyle='...'" from the
// cells, rows and tables at or below the node (each word only while the
// text lacks it); 1 when the text then holds both.
int CalcCellBorderFromHTML(html_import_context* import, html_node* node, std::string* text);
