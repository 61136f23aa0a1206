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

enum : uint16_t {
  kCssConditionPresent = 1,
  kCssConditionEquals = 2,
  kCssConditionContainsWord = 3,
  kCssConditionHyphenPrefix = 4,
  kCssConditionPseudoClass = 5,
  kCssConditionPseudoElement = 6,
};
// Combinator bits: the enclosing selector matches the parent, or an ancestor.
enum : uint32_t { kCssChild = 1, kCssDescendant = 2 };

// The shared empty element name of selectors without one.
extern char kCssNoElement[];

void InitCssStyleSheet(css_stylesheet* sheet);
void InitCssRule(css_rule* rule);
// Sets up a new selector for the element (null or "": none); null on failure.
css_selector* InitCssSelector(css_selector* selector, const char* element, uint32_t combinator);
// Adds a condition at the head of the selector's list; 1, or 0 when refused.
int AddCssCondition(css_selector* selector, const char* name, const char* value, uint16_t type);
// Replaces the declaration text with a copy of `length` bytes, whole at any
// length; nothing for a null text or a length of 0.
void SetCssRuleDeclarations(css_rule* rule, const char* text, uint32_t length);
// Appends a copy, joined by one blank (sets the text when there is none);
// the same limits as SetCssRuleDeclarations.
void AppendCssRuleDeclarations(css_rule* rule, const char* text, uint32_t length);

// The declarations of a text as the look-ups read them: each value ends at
// its last character that is not a blank, since the blanks before a
// semicolon or the end of a block belong to no value ("bottom " is "bottom").
style_property* ParseCssDeclarations(const char* text);
// The rule's declarations, parsed from its text at the first call; null
// without a text.
style_property* CssRuleDeclarations(css_rule* rule);

// Filing. Each returns 1 when the rule was filed, 0 when it was not (a null
// sheet or rule, or a rule without selector): the caller still owns it then.
// The id list and the class list ascend by the key of the selector's first
// condition (byte order); equal keys stand together.
int InsertCssRule(css_stylesheet* sheet, css_rule* rule);
int InsertCssIdRule(css_stylesheet* sheet, css_rule* rule);
int InsertCssClassRule(css_stylesheet* sheet, css_rule* rule);
// Files the rule in the element list (ascending element name, any case;
// rules without an element name behind the first rule), whatever its
// conditions.
int InsertCssElementRule(css_stylesheet* sheet, css_rule* rule);
// The first filed rule whose selector equals the given one, or null.
css_rule* FindCssRule(const css_stylesheet* sheet, const css_selector* selector, int ignore_pseudo);
int CssSelectorsEqual(const css_selector* a, const css_selector* b, int ignore_pseudo);

// The key of a selector's first condition when it is an id (type 2 "id")
// or a class (type 3 "class") condition with a value; null otherwise.
const char* CssSelectorIdKey(const css_selector* selector);
const char* CssSelectorClassKey(const css_selector* selector);

struct html_node;
// 1 when the rule applies to the element node (a start tag or self-closing
// tag with a name); a rule without selector applies.
int CssRuleMatchesNode(const css_rule* rule, const html_node* node, int refuse_id, int refuse_class,
                       int pseudo);
int MatchCssSelector(const css_selector* selector, const html_node* node, int refuse_id,
                     int refuse_class, int pseudo);

// A blank between the words of a value or a word list: space, tab, line
// feed or carriage return.
inline bool IsCssBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Scanning style-sheet text given by its start and length (never past it).
// The first position from `position` that is not a blank or line feed.
uint32_t SkipCssBlanks(uint32_t position, const char* text, uint32_t length);
// The position after the statement that follows an at-rule keyword at
// `position`: after its ";", or after the block that a "{" opens (nested
// blocks counted); the end of the text when it ends first.
uint32_t SkipCssStatement(uint32_t position, const char* text, uint32_t length);

// Deletes the selector's element name and conditions, then the selector (not
// its enclosing selector).
void DeleteCssSelector(css_selector* selector);
// Deletes the rule's selector chain, declaration text and declarations, then
// the rule (not the rules after it).
void DeleteCssRule(css_rule* rule);
// Deletes every rule of the three lists, then the sheet.
void DeleteCssStyleSheet(css_stylesheet* sheet);
