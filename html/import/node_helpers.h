// Looking at the parsed tree for the import's converters: attributes
// without regard to case, ancestors by name, the neighbours of a table
// cell, the charset of the document's meta element and CSS identifiers.
// All of them only read the tree.
#pragma once
#include <string>
#include <string_view>
#include <vector>
#include <cstdint>
#include <string>
#include <string_view>

#include "html/parser/parser.h"

struct html_node;
struct html_attribute;
struct html_tag;

// The bits of a node's import marks, each kept by one converter.
enum : uint32_t {
  kMarkInlineStyleRead = 1u << 0,     // the look-ups parsed its style attribute
  kMarkSectionContentRead = 1u << 1,  // whether it is a section's content is known
  kMarkSectionContent = 1u << 2,      // it is a rendered section's content
  kMarkOpenedPopup = 1u << 3,         // its start opened a text pop-up
};

// The node has an element name equal to `name` without regard to case.
bool NodeNamed(const html_node* node, const char* name);
// The node is an element (start tag, or self-closing) of that tag entry.
bool IsElementOf(const html_node* node, const html_tag* tag);
// The node carries that tag entry and an element name (any node type).
bool IsTag(const html_node* node, const html_tag* tag);
// The node carries the tag entry of ul or ol.
bool IsListTag(const html_node* node);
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

// 1 and the charset name (buffer of kMetaCharsetMax characters and a
// terminator) of the head's meta http-equiv="content-type" element; else 0
// and an empty buffer.
int GetMetaCharset(const html_node* root, char* buffer);
// 1 and the charset name (buffer as above) that the caller's options
// name with "charset="; else 0.
int CallerNamedCharset(const char* options, char* buffer);

struct html_import_context;
// The character set of the parsed text (text nodes and attribute values):
// UTF-8, into which the parser decodes every input encoding; only raw input
// keeps the page's own bytes, in the set the caller or the page declares,
// and without one in the Notes character set, in which the parser writes
// its character references and no-break spaces there.
uint16_t ParsedTextCharset(const html_import_context* import);
// Parsed text in the Notes character set: translated whole from the set it
// is in (bytes that do not translate are kept as they are).
std::string ParsedTextInNotesSet(const html_import_context* import, std::string_view text);

// Copies a name that begins with a letter and goes on with letters and
// digits from `position` (bounded by the text's length and the buffer);
// the position after it. An empty buffer and the same position when no
// letter stands there.
const char* ScanCssIdentifier(const char* position, const char* text, uint16_t length, char* buffer,
                              uint16_t size);

struct html_tag;
struct html_lexer;
struct html_import_context;
struct mime_file_image;

// Tree searches. A text node counts when it holds at least one character;
// blanks are the space, line feed and carriage return.
//
// The first element named either name among the node and its following
// siblings, then in their subtrees (each sibling's children in turn, the
// same way). With a skip node, matches up to and including it are passed
// over; reaching it sets `found` (which may already be set on entry).
html_node* FindNamedNode(html_node* node, const char* name, const char* second, const html_node* skip,
                         int* found);
// The first element of that name, searched as FindNamedNode does, whose
// attribute equals the value (or contains it, with `substring`), any case.
html_node* FindElementWithAttribute(html_node* node, const char* element, const char* attribute,
                                    const char* value, int substring);
// Every element of that name (any case), in the order FindNamedNode
// searches.
std::vector<html_node*> FindAllElementsNamed(html_node* node, const char* element);
// The first node, searched as FindNamedNode does, for which the test holds.
html_node* FindElementWhere(html_node* node, bool (*test)(const html_node*));
// The node when it has the tag; else, down to `depth` levels, an element
// child with the tag: each child's subtree searched right after the child
// with `depth_first`, else after all children of the level were tested.
html_node* FindDescendantByTag(html_node* node, const html_tag* tag, int depth, int depth_first);
// The first text node of the node and its subtree, in document order, other
// than `after`; below the node it must end after `position` (passing the
// after node raises the position to its end).
html_node* FindTextNodeAfter(html_node* node, const html_node* after, uint32_t position);
// The same among text nodes that hold a character other than a blank.
html_node* FindNonBlankTextNode(const html_lexer* lexer, html_node* node, const html_node* after,
                                uint32_t position);
// The text node (the node or one below it, not `after`) whose characters
// are the text (begin with it, with `prefix`); null as soon as a non-blank
// text node of the level says otherwise.
html_node* FindTextNodeWithText(const html_lexer* lexer, html_node* node, const html_node* after,
                                const char* text, int prefix);

// The text node's characters in the platform's character set (from the
// document's; raw bytes when that fails), terminated, at most size - 1
// bytes; its length. `skip` leading bytes are passed over when fewer than
// the text has; `trim` drops blanks at both ends. A null, empty or non-text
// node gives the default text.
uint16_t GetTextNodeText(const html_import_context* import, const html_node* node, char* buffer, uint16_t size,
                         const char* default_text, int trim, uint16_t skip);

// Text in the character set, in the Notes character set, whole: translated
// piece by piece, each piece ending between two characters (a piece that
// does not translate is kept as it stands). Notes text comes back as it is.
std::string TextInNotesSet(std::string_view text, uint16_t charset);

// The first entry in use whose first or second name is the name exactly.
mime_file_image* FindNamedListEntry(mime_file_image* first, const char* name);
