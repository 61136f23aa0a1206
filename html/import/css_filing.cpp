// Filing rules in the three ordered lists of a style sheet, and finding the
// rule that already carries a selector.
#include <cstring>

#include "html/import/css_rules.h"
#include "session/session.h"

namespace {

// Files each CSS rule in one of three linked lists, by id, by class or by element, and finds a
// filed rule by its selector. Filing and finding derive the key with the same functions, so a
// search goes to the list that filing chose. The lists link the caller's rule objects through
// their next pointers and copy nothing. The id and class lists stay ascending, which lets a search
// stop early; the element list is only partly ordered and is searched to its end.
bool HasElement(const css_selector* selector) {
  return selector && selector->element && *selector->element;
}

// Only the first condition can give a key: a selector whose class condition comes before its id
// condition is filed by class. The result points into the selector's own text, so it lives no
// longer than the selector.
const char* LeadingKey(const css_selector* selector, uint16_t type, const char* name) {
  if (!selector || !selector->conditions) return nullptr;
  const css_condition* first = selector->conditions;
  if (first->type != type || !first->name || CompareAsciiNoCase(first->name, name) != 0) return nullptr;
  if (!first->value || !*first->value) return nullptr;
  return first->value;
}

using KeyOf = const char* (*)(const css_selector*);

// An absent key becomes the empty string, so the strcmp calls on filed rules never get a null
// pointer.
const char* RuleKey(const css_rule* rule, KeyOf key_of) {
  const char* key = key_of(rule->selector);
  return key ? key : "";
}

// The id and class lists: ascending by key (byte order). A rule whose key
// equals the first rule's goes directly behind it; elsewhere a rule goes in
// front of the first later rule whose key is equal or after its own.
void InsertKeyed(css_rule** list, css_rule* rule, const char* key, KeyOf key_of) {
  css_rule* first = *list;
  if (!first || std::strcmp(key, RuleKey(first, key_of)) < 0) {
    rule->next = first;
    *list = rule;
    return;
  }
  css_rule* before = first;
  // With keys b, d in the list, a new b lands second, right behind the first b; a new d lands
  // between b and the old d.
  if (std::strcmp(key, RuleKey(first, key_of)) != 0) {
    while (before->next && std::strcmp(RuleKey(before->next, key_of), key) < 0) before = before->next;
  }
  rule->next = before->next;
  before->next = rule;
}

int InsertKeyedRule(css_stylesheet* sheet, css_rule* rule, css_rule** list, KeyOf key_of) {
  if (!sheet || !rule || !rule->selector) return 0;
  const char* key = key_of(rule->selector);
  // A rule without the wanted key is not refused; it moves to the element list.
  if (!key) return InsertCssElementRule(sheet, rule);
  InsertKeyed(list, rule, key, key_of);
  return 1;
}

bool SameText(const char* a, const char* b) {
  // Null equals only null; a null text and an empty one differ.
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

int CountConditions(const css_condition* condition) {
  int count = 0;
  for (; condition; condition = condition->next) ++count;
  return count;
}

bool HasEqualCondition(const css_condition* list, const css_condition* wanted) {
  for (; list; list = list->next) {
    if (list->type == wanted->type && SameText(list->name, wanted->name) &&
        SameText(list->value, wanted->value))
      return true;
  }
  return false;
}

// One direction only: b may hold conditions that a lacks. CssSelectorsEqual compares the counts
// first for that reason.
bool EveryConditionIn(const css_condition* a, const css_condition* b) {
  for (; a; a = a->next) {
    if (!HasEqualCondition(b, a)) return false;
  }
  return true;
}

css_rule* FindInKeyedList(css_rule* rule, const css_selector* selector, const char* key,
                          KeyOf key_of, int ignore_pseudo) {
  for (; rule; rule = rule->next) {
    // The list ascends, so once a rule's key lies past the wanted one no later rule can match.
    if (std::strcmp(key, RuleKey(rule, key_of)) < 0) return nullptr;
    if (CssSelectorsEqual(rule->selector, selector, ignore_pseudo)) return rule;
  }
  return nullptr;
}

}  // namespace

const char* CssSelectorIdKey(const css_selector* selector) {
  return LeadingKey(selector, kCssConditionEquals, "id");
}

const char* CssSelectorClassKey(const css_selector* selector) {
  return LeadingKey(selector, kCssConditionContainsWord, "class");
}

int InsertCssRule(css_stylesheet* sheet, css_rule* rule) {
  if (!sheet || !rule || !rule->selector) return 0;
  if (CssSelectorIdKey(rule->selector)) return InsertCssIdRule(sheet, rule);
  if (CssSelectorClassKey(rule->selector)) return InsertCssClassRule(sheet, rule);
  return InsertCssElementRule(sheet, rule);
}

int InsertCssIdRule(css_stylesheet* sheet, css_rule* rule) {
  // The null list is never used: InsertKeyedRule returns 0 for a null sheet before it touches the
  // list.
  return InsertKeyedRule(sheet, rule, sheet ? &sheet->id_rules : nullptr, CssSelectorIdKey);
}

int InsertCssClassRule(css_stylesheet* sheet, css_rule* rule) {
  return InsertKeyedRule(sheet, rule, sheet ? &sheet->class_rules : nullptr, CssSelectorClassKey);
}

int InsertCssElementRule(css_stylesheet* sheet, css_rule* rule) {
  if (!sheet || !rule || !rule->selector) return 0;
  css_rule* first = sheet->element_rules;
  if (!first) {
    rule->next = nullptr;
    sheet->element_rules = rule;
    return 1;
  }
  // A rule without an element name goes second and leaves the head in place, so such rules can sit
  // between named ones.
  if (!HasElement(rule->selector)) {
    rule->next = first->next;
    first->next = rule;
    return 1;
  }
  const char* name = rule->selector->element;
  // A named rule goes ahead of a nameless head. Past this test the head has a name, which the
  // comparisons below rely on.
  if (!HasElement(first->selector) || CompareAsciiNoCase(name, first->selector->element) < 0) {
    rule->next = first;
    sheet->element_rules = rule;
    return 1;
  }
  css_rule* before = first;
  if (CompareAsciiNoCase(name, first->selector->element) != 0) {
    // The walk also stops at a nameless rule, so names are in order only up to the first of those.
    while (before->next && HasElement(before->next->selector) &&
           CompareAsciiNoCase(before->next->selector->element, name) < 0)
      before = before->next;
  }
  rule->next = before->next;
  before->next = rule;
  return 1;
}

css_rule* FindCssRule(const css_stylesheet* sheet, const css_selector* selector, int ignore_pseudo) {
  if (!sheet || !selector) return nullptr;
  // The list the rule was filed in, by the same keys as filing.
  if (const char* id = CssSelectorIdKey(selector))
    return FindInKeyedList(sheet->id_rules, selector, id, CssSelectorIdKey, ignore_pseudo);
  if (const char* cls = CssSelectorClassKey(selector))
    return FindInKeyedList(sheet->class_rules, selector, cls, CssSelectorClassKey, ignore_pseudo);
  // A selector with no id key, class key or element name is never found, although
  // InsertCssElementRule does file such rules.
  if (!HasElement(selector)) return nullptr;
  for (css_rule* rule = sheet->element_rules; rule; rule = rule->next) {
    if (CssSelectorsEqual(rule->selector, selector, ignore_pseudo)) return rule;
  }
  return nullptr;
}

// Conditions may come in any order, and element names match in any case. Enclosing selectors are
// compared recursively, so both chains must have the same length and match at each level.
int CssSelectorsEqual(const css_selector* a, const css_selector* b, int ignore_pseudo) {
  if (!a || !b) return 0;
  if (a->combinator != b->combinator) return 0;
  if (HasElement(a) != HasElement(b)) return 0;
  if (HasElement(a) && CompareAsciiNoCase(a->element, b->element) != 0) return 0;
  if ((a->enclosing == nullptr) != (b->enclosing == nullptr)) return 0;
  if (CountConditions(a->conditions) != CountConditions(b->conditions)) return 0;
  if (!EveryConditionIn(a->conditions, b->conditions)) return 0;
  if (!ignore_pseudo) {
    if (CountConditions(a->pseudo_conditions) != CountConditions(b->pseudo_conditions)) return 0;
    if (!EveryConditionIn(a->pseudo_conditions, b->pseudo_conditions)) return 0;
  }
  return a->enclosing ? CssSelectorsEqual(a->enclosing, b->enclosing, ignore_pseudo) : 1;
}
