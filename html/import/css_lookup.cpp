// The value of a CSS property for an element: its own style attribute
// first, then the rules of the style sheets that apply to it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "html/import/css_lookup.h"
#include "html/import/css_presence.h"
#include "html/import/css_rules.h"
#include "html/import/node_helpers.h"
#include "html/parser/parser.h"
#include "session/session.h"

namespace {

bool IsElement(const html_node* node) {
  return node && (node->type == StartTag || node->type == SelfClosingTag);
}

// The value of the attribute named exactly so, case and all ("" when written
// without one); null when absent.
const char* ExactAttributeValue(const html_node* node, const char* name) {
  const html_attribute* a = GetNodeAttribute(node, name);
  if (!a) return nullptr;
  return a->value ? a->value : "";
}

// What a node's look-ups read once and keep in its marks: the import never
// changes a node's class or style attribute, and a style look-up runs for
// every ancestor of every text.

bool ReadSectionContent(const html_node* node) {
  if (!node->element || AsciiLower(node->element[0]) != 'd' || CompareAsciiNoCase(node->element, "div") != 0)
    return false;
  const char* cls = ExactAttributeValue(node, "class");
  return cls && std::strncmp(cls, "sctnc", 5) == 0;
}

bool IsSectionContent(html_node* node) {
  if (!(node->import_marks & kMarkSectionContentRead))
    node->import_marks |= kMarkSectionContentRead | (ReadSectionContent(node) ? kMarkSectionContent : 0u);
  return (node->import_marks & kMarkSectionContent) != 0;
}

style_property* InlineStyle(html_node* node) {
  if (!node->style && !(node->import_marks & kMarkInlineStyleRead)) {
    if (const char* style = GetAttributeValue(node, "style")) node->style = ParseCssDeclarations(style);
    node->import_marks |= kMarkInlineStyleRead;
  }
  return node->style;
}

// What a search for any property answers: a rule applies that has
// declarations.
char kAnyDeclaration[] = "";

// A rule yields a value when it applies, has declarations and names the
// property (directly or through a shorthand); without a name, any rule that
// applies and has declarations answers kAnyDeclaration.
char* RuleValue(css_rule* rule, html_node* element, const char* name, int32_t* owned, int refuse_id,
                int refuse_class) {
  if (!CssRuleMatchesNode(rule, element, refuse_id, refuse_class, 0)) return nullptr;
  if (!rule->declaration_text) return nullptr;
  if (!name) return kAnyDeclaration;
  return LookupStyleProperty(CssRuleDeclarations(rule), name, owned);
}

// The rule's own part names classes beside its id ("p#a.b").
bool ChainsIdAndClass(const css_selector* selector) {
  for (const css_condition* c = selector ? selector->conditions : nullptr; c; c = c->next)
    if (c->name && CompareAsciiNoCase(c->name, "class") == 0) return true;
  return false;
}

char* SearchIdRules(css_rule* rule, html_node* element, const char* id, const char* name, int32_t* owned) {
  for (; rule; rule = rule->next) {
    const char* key = CssSelectorIdKey(rule->selector);
    if (!key) continue;
    const int order = std::strcmp(key, id);
    if (order > 0) return nullptr;
    if (order != 0) continue;
    // Classes are refused on id rules except where the id's own part asks
    // for them: then they must be met as well.
    const int refuse_class = ChainsIdAndClass(rule->selector) ? 0 : 1;
    if (char* value = RuleValue(rule, element, name, owned, 0, refuse_class)) return value;
  }
  return nullptr;
}

// The class word of the attribute that sorts last: no rule whose class
// name sorts after it can apply, so the ordered walk stops there.
std::string_view LastClassWord(const char* classes) {
  std::string_view last;
  for (const char* p = classes; *p;) {
    while (IsCssBlank(*p)) ++p;
    const char* start = p;
    while (*p && !IsCssBlank(*p)) ++p;
    const std::string_view word(start, size_t(p - start));
    if (!word.empty() && word > last) last = word;
  }
  return last;
}

char* SearchClassRules(css_rule* rule, html_node* element, const char* classes, const char* name,
                       int32_t* owned) {
  const std::string_view last = LastClassWord(classes);
  if (last.empty()) return nullptr;
  for (; rule; rule = rule->next) {
    const char* key = CssSelectorClassKey(rule->selector);
    if (!key) continue;
    if (std::string_view(key) > last) return nullptr;
    if (!std::strstr(classes, key)) continue;
    if (char* value = RuleValue(rule, element, name, owned, 1, 0)) return value;
  }
  return nullptr;
}

bool HasElementName(const css_rule* rule) {
  return rule->selector && rule->selector->element && *rule->selector->element;
}

char* SearchElementRules(css_rule* rule, html_node* element, const char* name, int32_t* owned) {
  const char* tag = element->element ? element->element : "";
  while (rule) {
    if (HasElementName(rule)) {
      const int order = CompareAsciiNoCase(tag, rule->selector->element);
      if (order < 0) {
        while (rule && HasElementName(rule)) rule = rule->next;
        continue;
      }
      if (order > 0) {
        rule = rule->next;
        continue;
      }
    }
    if (char* value = RuleValue(rule, element, name, owned, 0, 1)) return value;
    rule = rule->next;
  }
  return nullptr;
}

// The element's id and class attributes, read once for both sheets and only
// when a sheet has rules of that kind.
struct ElementKeys {
  const char* id = nullptr;
  const char* classes = nullptr;
};

ElementKeys KeysOf(html_node* element, const css_stylesheet* sheet, const css_stylesheet* second) {
  ElementKeys keys;
  if ((sheet && sheet->id_rules) || (second && second->id_rules)) keys.id = GetAttributeValue(element, "id");
  if ((sheet && sheet->class_rules) || (second && second->class_rules)) {
    keys.classes = GetAttributeValue(element, "class");
    while (keys.classes && IsCssBlank(*keys.classes)) ++keys.classes;
  }
  return keys;
}

char* SearchSheet(css_stylesheet* sheet, html_node* element, const ElementKeys& keys, const char* name,
                  int32_t* owned) {
  if (!sheet) return nullptr;
  if (keys.id && *keys.id && sheet->id_rules) {
    if (char* value = SearchIdRules(sheet->id_rules, element, keys.id, name, owned)) return value;
  }
  if (keys.classes && *keys.classes && sheet->class_rules) {
    if (char* value = SearchClassRules(sheet->class_rules, element, keys.classes, name, owned)) return value;
  }
  return SearchElementRules(sheet->element_rules, element, name, owned);
}

}  // namespace

char* GetStyleValue(html_node* node, const char* name, int32_t* owned, css_stylesheet* sheet,
                    css_stylesheet* second) {
  if (!node || !name || !*name) return nullptr;
  if (IsSectionContent(node)) return nullptr;
  if (char* value = LookupStyleProperty(InlineStyle(node), name, owned)) return value;
  if (!sheet && !second) return nullptr;
  return GetStyleSheetValue(node, name, owned, sheet, second);
}

char* GetStyleValueFromSheets(html_node* node, const char* name, int32_t* owned, css_stylesheet* sheet,
                              css_stylesheet* second) {
  if (!node || !name || !*name || (!sheet && !second)) return nullptr;
  if (IsSectionContent(node)) return nullptr;
  return GetStyleSheetValue(node, name, owned, sheet, second);
}

int32_t GetStyleInteger(html_node* node, const char* name, css_stylesheet* sheet, css_stylesheet* second,
                        int32_t fallback) {
  if (!node || !name || !*name) return 0;
  int32_t owned = 0;
  // Unlike GetStyleValue, the integer look-up also reads a rendered
  // section's content div (its z-index places the section's layer).
  char* value = LookupStyleProperty(InlineStyle(node), name, &owned);
  if (!value && (sheet || second)) value = GetStyleSheetValue(node, name, &owned, sheet, second);
  if (!value) return fallback;
  // A number past the 32-bit range keeps to its nearer end.
  const long read = std::strtol(value, nullptr, 10);
  const int32_t number = int32_t(std::clamp<long>(read, INT32_MIN, INT32_MAX));
  if (owned) HtmlFree(value);
  return number;
}

char* GetStyleSheetValue(html_node* node, const char* name, int32_t* owned, css_stylesheet* sheet,
                         css_stylesheet* second) {
  if (!name || !*name) return nullptr;
  html_node* element = node;
  while (element && !IsElement(element)) element = element->parent;
  if (!element) return nullptr;
  // Without a flag only exact declarations are answered, never copies.
  int32_t found_owned = 0;
  int32_t* flag = owned ? &found_owned : nullptr;
  const ElementKeys keys = KeysOf(element, sheet, second);
  char* value = SearchSheet(sheet, element, keys, name, flag);
  if (!value) value = SearchSheet(second, element, keys, name, flag);
  if (value && owned) *owned = found_owned;
  return value;
}

bool MayHaveStyleValues(html_node* node, css_stylesheet* sheet, css_stylesheet* second) {
  if (!node || IsSectionContent(node)) return false;
  if (InlineStyle(node)) return true;
  html_node* element = node;
  while (element && !IsElement(element)) element = element->parent;
  if (!element) return false;
  const ElementKeys keys = KeysOf(element, sheet, second);
  return SearchSheet(sheet, element, keys, nullptr, nullptr) || SearchSheet(second, element, keys, nullptr, nullptr);
}

char* GetSectionStyleValue(html_node* node, const char* name, int32_t* owned) {
  if (!node || !name || !*name) return nullptr;
  const char* cls = ExactAttributeValue(node, "class");
  if (!cls || !*cls) return nullptr;
  html_node* read = nullptr;
  if (std::strncmp(cls, "sctnc", 5) == 0) {
    read = node;
  } else if (std::strncmp(cls, "RTSection", 9) == 0) {
    for (html_node* child = node->last_child; child && !read; child = child->previous) {
      if (!child->element || CompareAsciiNoCase(child->element, "div") != 0) continue;
      const char* child_class = ExactAttributeValue(child, "class");
      if (!child_class || !*child_class) continue;
      if (std::strncmp(child_class, "sctnc", 5) != 0) return nullptr;
      read = child;
    }
  }
  if (!read) return nullptr;
  return LookupStyleProperty(InlineStyle(read), name, owned);
}
