// Building rules and style sheets for the tests of the CSS engine, and
// finding elements of parsed trees.
#pragma once
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "html/import/css_rules.h"
#include "html/parser/parser.h"
#include "tests/support/html_trees.h"

namespace csstest {

struct Condition {
  const char* name;
  const char* value;
  uint16_t type;
};

// One simple selector: element (may be empty), conditions in the order
// they are added, and the combinator to the simple selector before it.
struct Simple {
  const char* element = "";
  std::vector<Condition> conditions;
  uint32_t combinator = 0;
};

inline css_selector* MakeSelector(const Simple& simple) {
  auto* selector = static_cast<css_selector*>(std::calloc(1, sizeof(css_selector)));
  InitCssSelector(selector, simple.element, simple.combinator);
  for (const Condition& c : simple.conditions) AddCssCondition(selector, c.name, c.value, c.type);
  return selector;
}

// A rule of the simple selectors, leftmost first.
inline css_rule* MakeRule(const std::vector<Simple>& chain, const char* declarations = nullptr) {
  auto* rule = static_cast<css_rule*>(std::malloc(sizeof(css_rule)));
  InitCssRule(rule);
  for (const Simple& simple : chain) {
    css_selector* selector = MakeSelector(simple);
    selector->enclosing = rule->selector;
    rule->selector = selector;
  }
  if (declarations) SetCssRuleDeclarations(rule, declarations, uint32_t(std::strlen(declarations)));
  return rule;
}

inline Simple Id(const char* id, const char* element = "") {
  return {element, {{"id", id, kCssConditionEquals}}};
}
inline Simple Class(const char* name, const char* element = "") {
  return {element, {{"class", name, kCssConditionContainsWord}}};
}
inline Simple Element(const char* element) { return {element, {}}; }

struct SheetDeleter {
  void operator()(css_stylesheet* sheet) const { DeleteCssStyleSheet(sheet); }
};
using Sheet = std::unique_ptr<css_stylesheet, SheetDeleter>;

inline Sheet NewSheet() {
  auto* sheet = static_cast<css_stylesheet*>(std::malloc(sizeof(css_stylesheet)));
  InitCssStyleSheet(sheet);
  return Sheet(sheet);
}

// Files a rule made of the chain with its declarations; the rule.
inline css_rule* File(css_stylesheet* sheet, const std::vector<Simple>& chain,
                      const char* declarations = nullptr) {
  css_rule* rule = MakeRule(chain, declarations);
  if (!InsertCssRule(sheet, rule)) {
    DeleteCssRule(rule);
    return nullptr;
  }
  return rule;
}

// The n-th element (document order, from 0) named `name`, any case.
inline html_node* FindElement(const html_node* root, const char* name, int n = 0) {
  html_node* found = nullptr;
  testsupport::WalkTree(
      root,
      [&](const html_node* node) {
        if (!found && node->element && CompareNoCase(node->element, name) == 0 && n-- == 0)
          found = const_cast<html_node*>(node);
      },
      [](const html_node*) {});
  return found;
}

// The first text node under the node.
inline html_node* FirstText(const html_node* root) {
  html_node* found = nullptr;
  testsupport::WalkTree(
      root, [&](const html_node* node) { if (!found && node->type == TextNode) found = const_cast<html_node*>(node); },
      [](const html_node*) {});
  return found;
}

}  // namespace csstest
