// The CSS rule store: setting records up, their conditions and declaration
// texts, and deleting them.
#include "html/import/css_rules.h"

#include <cstdlib>
#include <cstring>

#include "html/parser/parser.h"

// Builds, reads and frees the records of a style sheet. A record is zeroed by its Init function,
// then filled, and a rule's declaration text is parsed only when CssRuleDeclarations is asked for
// the list. Records and their texts are malloc memory, freed from the sheet down to the
// conditions; the parsed list goes back through FreeStyleProperties instead.
char kCssNoElement[] = "";

namespace {

char* CopyText(const char* text, size_t length) {
  auto* copy = static_cast<char*>(std::malloc(length + 1));
  if (!copy) return nullptr;
  if (length) std::memcpy(copy, text, length);
  copy[length] = '\0';
  return copy;
}

void DeleteConditions(css_condition* condition) {
  while (condition) {
    css_condition* next = condition->next;
    std::free(condition->name);
    std::free(condition->value);
    std::free(condition);
    condition = next;
  }
}

void DeleteRuleList(css_rule* rule) {
  while (rule) {
    css_rule* next = rule->next;
    DeleteCssRule(rule);
    rule = next;
  }
}

bool IsConditionType(uint16_t type) {
  return type >= kCssConditionPresent && type <= kCssConditionPseudoElement;
}

bool TakesDeclarationPiece(const char* text, uint32_t length) { return text && length > 0; }

}  // namespace

void InitCssStyleSheet(css_stylesheet* sheet) {
  if (sheet) std::memset(sheet, 0, sizeof *sheet);
}

// Clears the pointers without freeing what they held, so it is for a fresh record; on one in use
// the selector and texts would leak.
void InitCssRule(css_rule* rule) {
  if (rule) std::memset(rule, 0, sizeof *rule);
}

css_selector* InitCssSelector(css_selector* selector, const char* element, uint32_t combinator) {
  if (!selector) return nullptr;
  std::memset(selector, 0, sizeof *selector);
  if (element && *element) {
    selector->element = CopyText(element, std::strlen(element));
    if (!selector->element) return nullptr;
  } else {
    // The shared empty name needs no allocation; DeleteCssSelector knows it by its address and
    // must not free it.
    selector->element = kCssNoElement;
  }
  selector->combinator = combinator;
  return selector;
}

int AddCssCondition(css_selector* selector, const char* name, const char* value, uint16_t type) {
  if (!selector || !name || !*name || !IsConditionType(type)) return 0;
  const bool needs_value = type == kCssConditionContainsWord || type == kCssConditionHyphenPrefix;
  if (needs_value && (!value || !*value)) return 0;
  // Zeroed so that DeleteConditions can take a half-built condition whose name or value could not
  // be copied.
  auto* condition = static_cast<css_condition*>(std::calloc(1, sizeof(css_condition)));
  if (!condition) return 0;
  condition->type = type;
  condition->name = CopyText(name, std::strlen(name));
  const bool keeps_value = needs_value || type == kCssConditionEquals;
  if (keeps_value) condition->value = CopyText(value ? value : "", value ? std::strlen(value) : 0);
  if (!condition->name || (keeps_value && !condition->value)) {
    DeleteConditions(condition);
    return 0;
  }
  const bool pseudo = type == kCssConditionPseudoClass || type == kCssConditionPseudoElement;
  css_condition** list = pseudo ? &selector->pseudo_conditions : &selector->conditions;
  // Putting each condition in front leaves the first one added at the end of the list, the place
  // by which MatchCssSelector knows the one that must be met: adding a, then b, gives b, a.
  condition->next = *list;
  *list = condition;
  return 1;
}

void SetCssRuleDeclarations(css_rule* rule, const char* text, uint32_t length) {
  if (!rule || !TakesDeclarationPiece(text, length)) return;
  // Copying before the old text is freed keeps that text when memory runs out. A list already
  // parsed is not renewed, so the text must be complete before CssRuleDeclarations first parses
  // it.
  char* copy = CopyText(text, length);
  if (!copy) return;
  std::free(rule->declaration_text);
  rule->declaration_text = copy;
}

void AppendCssRuleDeclarations(css_rule* rule, const char* text, uint32_t length) {
  if (!rule || !TakesDeclarationPiece(text, length)) return;
  if (!rule->declaration_text) {
    SetCssRuleDeclarations(rule, text, length);
    return;
  }
  const size_t held = std::strlen(rule->declaration_text);
  // Room for the held text, a blank, the piece and the terminator: 10 characters and 5 more take
  // 17 bytes. When realloc fails, the old block is still valid and stays in the rule.
  auto* joined = static_cast<char*>(std::realloc(rule->declaration_text, held + 1 + length + 1));
  if (!joined) return;
  joined[held] = ' ';
  std::memcpy(joined + held + 1, text, length);
  joined[held + 1 + length] = '\0';
  rule->declaration_text = joined;
}

void DeleteCssSelector(css_selector* selector) {
  if (!selector) return;
  if (selector->element && selector->element != kCssNoElement) std::free(selector->element);
  DeleteConditions(selector->conditions);
  DeleteConditions(selector->pseudo_conditions);
  std::free(selector);
}

void DeleteCssRule(css_rule* rule) {
  if (!rule) return;
  // DeleteCssSelector frees one part only, so the chain is walked here, each link read before its
  // part is freed.
  css_selector* selector = rule->selector;
  while (selector) {
    css_selector* enclosing = selector->enclosing;
    DeleteCssSelector(selector);
    selector = enclosing;
  }
  std::free(rule->declaration_text);
  // The declarations were parsed into the parser's memory.
  FreeStyleProperties(rule->declarations);
  std::free(rule);
}

void DeleteCssStyleSheet(css_stylesheet* sheet) {
  if (!sheet) return;
  // A rule must be in just one of the three lists, or it would be freed twice.
  DeleteRuleList(sheet->id_rules);
  DeleteRuleList(sheet->class_rules);
  DeleteRuleList(sheet->element_rules);
  std::free(sheet);
}

style_property* ParseCssDeclarations(const char* text) {
  style_property* list = ParseStyleText(nullptr, text);
  for (style_property* property = list; property; property = property->next) {
    char* value = property->value;
    if (!value) continue;
    size_t length = std::strlen(value);
    while (length > 0 && IsCssBlank(value[length - 1])) --length;
    // The value is shortened in place; one of blanks alone becomes empty, not null.
    value[length] = '\0';
  }
  return list;
}

style_property* CssRuleDeclarations(css_rule* rule) {
  if (!rule || !rule->declaration_text) return nullptr;
  if (!rule->declarations) rule->declarations = ParseCssDeclarations(rule->declaration_text);
  return rule->declarations;
}
