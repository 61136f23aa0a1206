// Values of an element and its ancestors for the converters, and the
// paragraph property string of a block element.
#pragma once
#include <string>
#include <cstddef>
#include <cstdint>

struct css_rule;
struct css_stylesheet;
struct html_import_context;
struct html_node;

// Where StyleAttrElem found its value.
enum : uint16_t {
  kStyleFromNowhere = 0,
  kStyleFromCss = 1,
  kStyleFromAttribute = 2,
  kStyleFromElementName = 3,  // 3 to 6: the first to fourth element name
};

// The value of a property for a node: inline styles (of the node and, with
// `ancestors`, of its ancestors), then level by level from the node up the
// style-sheet rules, the HTML attribute and the element names. Going up
// stays among div, p, blockquote and center when the node is one of them,
// and among td, th, tr and table when it is one of those. A CSS value or an
// element name comes as reported through `owned` (1: a copy to HtmlFree);
// an attribute value is the attribute's own text.
char* StyleAttrElem(html_node* node, const char* property, const char* attribute, const char* element1,
                    const char* element2, const char* element3, const char* element4, uint16_t* source,
                    int ancestors, int32_t* owned, css_stylesheet* sheet, css_stylesheet* second);

// What one level of StyleAttrElem's walk answers besides CSS: the node's
// HTML attribute (kStyleFromAttribute, `value` its own text), else the
// first of the element names it bears (kStyleFromElementName + the name's
// index); kStyleFromNowhere when neither does. Absent names are passed over.
struct LevelAnswer {
  uint16_t source;
  const char* value;
};
LevelAnswer AttributeOrName(const html_node* node, const char* attribute, const char* const names[4]);

// What bounds StyleAttrElem's walk up from a node: none, or the blocks
// (div, p, blockquote, center), or the table parts (td, th, tr, table),
// when the walk starts on one of them.
enum : uint8_t { kStyleWalkAll = 0, kStyleWalkBlocks = 1, kStyleWalkTableParts = 2 };
uint8_t StyleWalkKind(const html_node* node);

// A length in inches summed up the ancestors; mode 0: the node's own,
// mode 1: the ancestors' without the node's, 2 and up: the node's and its
// ancestors'. A percentage counts as its number times 0.075 inch.
float SumStyleLengthUpward(html_import_context* import, html_node* node, const char* property, uint16_t mode,
                           int stop_at_cell);

// The paragraph words of a block element ("-LIST_TYPE Above='double' ..."),
// whole.
std::string CalcParagraphFromHTML(html_import_context* import, html_node* node);
// The same kind of words, with list types, from the declarations of a rule
// (taken in their sorted order, a length read by one passed on to the next).
std::string CalcParagraphFromCssRule(css_rule* rule);
