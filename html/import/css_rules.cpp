// The CSS rule store: setting records up and deleting them.
#include "html/import/css_rules.h"

#include <cstdlib>
#include <cstring>

#include "html/parser/parser.h"

char kCssNoElement[] = "";

namespace {

void DeleteConditions(css_condition* condition) {
  while (condition) {
    css_condition* next = condition->next;
    std::free(condition->name);
    std::free(condition->value);
    std::free(condition);
    condition = next;
  }
}

void DeleteDeclarations(style_property* property) {
  while (property) {
    style_property* next = property->next;
    std::free(property->name);
    std::free(property->value);
    std::free(property);
    property = next;
  }
}

void DeleteRuleList(css_rule* rule) {
  while (rule) {
    css_rule* next = rule->next;
    DeleteCssRule(rule);
    rule = next;
  }
}

}  // namespace

void InitCssStyleSheet(css_stylesheet* sheet) {
  if (sheet) std::memset(sheet, 0, sizeof *sheet);
}

void InitCssRule(css_rule* rule) {
  if (rule) std::memset(rule, 0, sizeof *rule);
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
  css_selector* selector = rule->selector;
  while (selector) {
    css_selector* enclosing = selector->enclosing;
    DeleteCssSelector(selector);
    selector = enclosing;
  }
  std::free(rule->declaration_text);
  DeleteDeclarations(rule->declarations);
  std::free(rule);
}

void DeleteCssStyleSheet(css_stylesheet* sheet) {
  if (!sheet) return;
  DeleteRuleList(sheet->id_rules);
  DeleteRuleList(sheet->class_rules);
  DeleteRuleList(sheet->element_rules);
  std::free(sheet);
}
