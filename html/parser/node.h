// The parser's document model: nodes, attribute records and style
// properties, the linking operations and the tree's checks. All of it lives
// in the parser's memory.
//
// A linked tree keeps these invariants (VerifyTreeLinks tests 1 to 3):
// 1. a previous sibling's next is the node, a next sibling's previous is it;
// 2. with a parent: a node without previous sibling is the parent's first
//    child, one without next its last child, and the node is among the
//    children reached from the first child;
// 3. a parent without children has null first and last child;
// 4. text-holding nodes, self-closing elements and empty elements have no
//    children.
#pragma once
#include <cstdint>

struct html_node;
struct html_tag;
struct html_attribute_def;
struct cdrecord_info;

enum html_node_type : int32_t {
  DocumentNode = 0,
  DoctypeNode = 1,
  CommentNode = 2,
  PiNode = 3,
  TextNode = 4,
  StartTag = 5,
  CloseTag = 6,
  SelfClosingTag = 7,
  CDataNode = 8,
  MarkedSection = 9,
  AspBlock = 10,
  JsteBlock = 11,
  PhpBlock = 12,
};

// One declaration of a node's parsed style, in a list sorted by name.
struct style_property {
  char* name;
  char* value;
  style_property* next;
};

// One attribute of an element. A node's list holds its attributes in the
// reverse of their source order.
struct html_attribute {
  html_attribute* next;
  const html_attribute_def* definition;  // null for names the dictionary lacks
  html_node* asp;                        // server code among the attributes (no name, no value)
  html_node* php;
  int32_t quote;                         // 34 or 39
  char* name;
  char* value;                           // null when written without "="
};

struct html_node {
  html_node* parent;
  html_node* previous;
  html_node* next;
  html_node* first_child;
  html_node* last_child;
  style_property* style;      // parsed "style" attribute, filled on first use
  html_attribute* attributes;
  char* element;              // element name; null for other nodes
  uint32_t start;             // text range in the lexer's buffer
  uint32_t end;
  int32_t type;               // html_node_type
  int32_t closed;             // the end tag was read
  int32_t implied;            // made by the parser
  int32_t line_break;         // a comment followed directly by a line end
  const html_tag* earlier_tag;
  const html_tag* tag;
  cdrecord_info* import_record;  // the HTML import's; the parser never touches it
  uint32_t import_marks;         // the HTML import's; the parser never touches it
};

// Node and record life.
html_node* AllocateNode();
// Nodes made since the process started (for the bounds tests).
uint64_t HtmlNodesMade();
// Frees the node and every node after it through next, with their
// attributes, names, style lists and content.
void DestroyNodeList(html_node* node);
html_attribute* NewAttributeRecord();
void FreeAttributeRecord(html_attribute* record);
void FreeNodeAttributes(html_node* node);
void DeleteNodeAttribute(html_node* node, html_attribute* record);
html_attribute* CopyAttributeList(const html_attribute* list);
void FreeStyleProperties(style_property* list);

// Linking; a node being linked has null parent and sibling links.
html_node* AppendChildNode(html_node* parent, html_node* node);
html_node* PrependChildNode(html_node* parent, html_node* node);
html_node* LinkNodeAfter(html_node* node, html_node* new_node);
html_node* LinkNodeBefore(html_node* node, html_node* new_node);
void WrapNodeInElement(html_node* node, html_node* element);
html_node* LinkBeforeEnclosingTable(html_node* node, html_node* new_node);
void UnlinkNode(html_node* node);
html_node* RemoveAndFreeNode(html_node* node);
void SpliceOutNode(html_node* node);
html_node* RemoveElementKeepContent(html_node* node);

// Checks and queries.
int VerifyTreeLinks(const html_node* node);
int HasAncestorWithTag(const html_node* node, const html_tag* tag);
int IsUserDeclaredTag(const html_node* node);
