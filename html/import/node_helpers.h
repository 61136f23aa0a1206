// Looking at the parsed tree for the import's converters: attributes
// without regard to case, ancestors by name, the neighbours of a table
// cell, the charset of the document's meta element and CSS identifiers.
// All of them only read the tree.
#pragma once
#include <cstdint>

struct html_node;
struct html_attribute;

// The node has an element name equal to `name` without regard to case.
bool NodeNamed(const html_node* node, const char* name);
// The node's first attribute of that name; null for a null node or none.
html_attribute* FindAttributeRecord(const html_node* node, const char* name);
// Its value: "" when written without one; null when absent.
const char* GetAttributeValue(const html_node* node, const char* name);
// The node's value, else that of the nearest ancestor named `first`, else
// that of the nearest element named `second` above that ancestor.
const char* GetInheritedAttribute(const html_node* node, const char* name, const char* first,
                                  const char* second);
// The nearest ancestor (not the node) named `name`.
html_node* FindAncestorNamed(const html_node* node, const char* name);
// The nearest start-tag ancestor named either name; null for an empty first name.
html_node* FindAncestorElement(const html_node* node, const char* name, const char* second);
uint16_t CountAncestorElements(const html_node* node, const char* name, const char* second);

// The cell at the same position (counting td and th) in the row above or
// below the row of the cell that holds the node; null when there is none.
html_node* FindCellAbove(const html_node* node);
html_node* FindCellBelow(const html_node* node);
// The td before or after the enclosing cell; else the enclosing cell itself,
// or null when that is the node.
html_node* FindPreviousCell(const html_node* node);
html_node* FindNextCell(const html_node* node);

inline constexpr uint32_t kMetaCharsetMax = 32;
// 1 and the charset name (buffer of kMetaCharsetMax characters and a
// terminator) of the head's meta http-equiv="content-type" element; else 0
// and an empty buffer.
int GetMetaCharset(const html_node* root, char* buffer);

// Copies a name that begins with a letter and goes on with letters and
// digits from `position` (bounded by the text's length and the buffer);
// the position after it. An empty buffer and the same position when no
// letter stands there.
const char* ScanCssIdentifier(const char* position, const char* text, uint16_t length, char* buffer,
                              uint16_t size);
