// The CSS rule store: style sheets of rules, each with one simple selector
// (and its enclosing chain) and a declaration text. The HTML import fills
// one from the style sheets of a document; the HTML renderer fills one with
// the named paragraph styles of an item. Every record and every text in them
// lives on the ordinary heap (malloc) and is owned by the record.
#pragma once
#include <cstdint>

struct style_property;

// One condition of a selector: 1 attribute present, 2 equals, 3 contains the
// word, 4 hyphen prefix, 5 pseudo-class, 6 pseudo-element.
struct css_condition {
  char* name;
  char* value;  // null for types 1, 5 and 6
  uint16_t type;
  css_condition* next;
};

struct css_selector {
  char* element;       // the shared empty text when the selector names no element
  uint32_t combinator; // 1: the enclosing selector matches the parent, 2: an ancestor
  css_condition* conditions;         // the condition added last stands first
  css_condition* pseudo_conditions;
  css_selector* enclosing;
};

struct css_rule {
  css_selector* selector;
  uint16_t reserved;
  style_property* declarations;  // parsed on first use; owned
  char* declaration_text;
  uint16_t paragraph_id;         // named paragraph styles of an item: the definition's ID
  uint32_t font;                 // ... its font ID (face, attributes, colour, size)
  uint32_t colour;               // ... its text colour, red in the low byte
  css_rule* next;
};

struct css_stylesheet {
  css_rule* id_rules;
  css_rule* class_rules;
  css_rule* element_rules;
};

enum : uint16_t { kCssConditionContainsWord = 3 };

// The shared empty element name of selectors without one.
extern char kCssNoElement[];

void InitCssStyleSheet(css_stylesheet* sheet);
void InitCssRule(css_rule* rule);
// Sets up a new selector for the element (null or "": none); null on failure.
css_selector* InitCssSelector(css_selector* selector, const char* element, uint32_t combinator);
// Adds a condition at the head of the selector's list; 1, or 0 when refused.
int AddCssCondition(css_selector* selector, const char* name, const char* value, uint16_t type);
// Files the rule in the element list (ascending element name, any case).
void InsertCssElementRule(css_stylesheet* sheet, css_rule* rule);

// Deletes the selector's element name and conditions, then the selector (not
// its enclosing selector).
void DeleteCssSelector(css_selector* selector);
// Deletes the rule's selector chain, declaration text and declarations, then
// the rule (not the rules after it).
void DeleteCssRule(css_rule* rule);
// Deletes every rule of the three lists, then the sheet.
void DeleteCssStyleSheet(css_stylesheet* sheet);
