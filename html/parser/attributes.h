// The attribute dictionary and the attribute checks that run at the end of
// every start tag of HTML input: they narrow the versions the document can
// still be, report problems, and repair a few things in place.
#pragma once
#include <cstdint>

struct html_lexer;
struct html_node;
struct html_attribute;

using AttributeChecker = void (*)(html_lexer* lexer, html_node* node, html_attribute* attribute);

struct html_attribute_def {
  html_attribute_def* next;  // hash chain
  const char* name;
  int32_t no_wrap;           // the printer never wraps the value
  int32_t mark;              // set only by MarkAttribute
  uint32_t versions;
  AttributeChecker checker;  // its identity is the attribute's kind
  int32_t owns_name;
};

struct cached_attributes {
  const html_attribute_def *href, *src, *id, *name, *summary, *alt, *longdesc, *usemap, *ismap,
      *language, *type, *title, *xmlns, *datafld, *value, *content, *width, *height;
};
extern thread_local cached_attributes g_attrs;

// Dictionary.
void InitAttributeTable();
void FreeAttributeTable();
uint32_t AttributeHash(const char* name);
html_attribute_def* LookupAttribute(const char* name);
html_attribute_def* RegisterAttribute(const char* name, uint32_t versions, AttributeChecker checker);
const html_attribute_def* GetAttributeDefinition(const html_attribute* attribute);
html_attribute* GetNodeAttribute(const html_node* node, const char* name);
// Whether the node has an attribute with a name: server code among its
// attributes is none, and XML output goes without it.
bool HasNamedAttribute(const html_node* node);
// Appends a record with copies of name and value (quote 34) to the list's end.
html_attribute* AddNodeAttribute(html_node* node, const char* name, const char* value);
int IsBoolAttribute(const html_attribute* attribute);
int IsScriptAttribute(const char* name);
int IsUrlAttribute(const char* name);
void SetAttributeNoWrap(html_attribute_def* entry);
void MarkAttribute(const char* name);
int IsMarkedAttribute(const char* name);

// Checks.
// At the end of a start tag of HTML input: the element's checker after the
// repeated-attribute check, or the general check of every attribute.
void CheckElementAttributes(html_lexer* lexer, html_node* node);
void CheckNodeAttributes(html_lexer* lexer, html_node* node);
void CheckRepeatedAttributes(html_lexer* lexer, html_node* node);
void CheckRepeatedAttribute(html_lexer* lexer, html_node* node, html_attribute* attribute);
const html_attribute_def* CheckOneAttribute(html_lexer* lexer, html_node* node, html_attribute* attribute);

// Attribute checkers.
void CheckUrlAttribute(html_lexer* lexer, html_node* node, html_attribute* attribute);
void CheckScriptAttribute(html_lexer* lexer, html_node* node, html_attribute* attribute);
void CheckNameAttribute(html_lexer* lexer, html_node* node, html_attribute* attribute);
void CheckIdAttribute(html_lexer* lexer, html_node* node, html_attribute* attribute);
void CheckBoolAttribute(html_lexer* lexer, html_node* node, html_attribute* attribute);
void CheckAlignAttribute(html_lexer* lexer, html_node* node, html_attribute* attribute);
void CheckValignAttribute(html_lexer* lexer, html_node* node, html_attribute* attribute);

// Element checkers.
void CheckHtmlElement(html_lexer* lexer, html_node* node);
void CheckLinkElement(html_lexer* lexer, html_node* node);
void CheckStyleElement(html_lexer* lexer, html_node* node);
void CheckScriptElement(html_lexer* lexer, html_node* node);
void CheckTableElement(html_lexer* lexer, html_node* node);
void CheckTableCellElement(html_lexer* lexer, html_node* node);
void CheckImgElement(html_lexer* lexer, html_node* node);
void CheckAreaElement(html_lexer* lexer, html_node* node);
void CheckAnchorElement(html_lexer* lexer, html_node* node);
void CheckMapElement(html_lexer* lexer, html_node* node);
void CheckCaptionElement(html_lexer* lexer, html_node* node);
void CheckHrElement(html_lexer* lexer, html_node* node);

// For tests: the head of a bucket's chain and the static rows.
const html_attribute_def* AttributeBucketHead(uint32_t bucket);
struct static_attribute_row {
  const char* name;
  uint32_t versions;
  AttributeChecker checker;
};
extern const static_attribute_row kStaticAttributeRows[];
extern const uint32_t kStaticAttributeRowCount;
struct cached_attribute_slot {
  const char* name;
  const html_attribute_def* cached_attributes::*slot;
};
extern const cached_attribute_slot kCachedAttributeSlots[];
extern const uint32_t kCachedAttributeSlotCount;
