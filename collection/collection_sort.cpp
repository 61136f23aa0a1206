// Sorting a collection for output: categories by their two texts, the
// documents of each category (or of the whole collection) by title.
//
// The linked lists are sorted in place by a stable merge sort: it gives the
// order that repeated exchanges of neighbours out of order would give, in
// n log n comparisons and without extra memory.
#include <cstdlib>
#include <cstring>

#include "KavelCollection.h"
#include "collection/collection_index.h"
#include "collection/collection_node.h"
#include "collection/decimal_text.h"
#include "session/session.h"

namespace {

// How one level compares.
struct sort_rule {
  bool skip = false;        // "no": every pair compares equal
  bool descending = false;  // "desc"
  bool exact_case = false;  // "case" or "sens": byte order
  bool numeric = false;     // "num": leading numbers (decides over case)
};

sort_rule ReadRule(const char* properties, const char* key, char* scratch) {
  sort_rule rule;
  if (!properties || !GetOptionValue(properties, key, scratch)) return rule;
  if (FindNoCase(scratch, "no")) {
    rule.skip = true;
    return rule;
  }
  rule.descending = FindNoCase(scratch, "desc") != nullptr;
  rule.exact_case = FindNoCase(scratch, "case") || FindNoCase(scratch, "sens");
  rule.numeric = FindNoCase(scratch, "num") != nullptr;
  return rule;
}

int CompareTexts(const sort_rule& rule, const char* a, const char* b) {
  if (rule.skip) return 0;
  if (rule.numeric) {
    const double x = LeadingDecimal(a), y = LeadingDecimal(b);
    return x > y ? 1 : (x < y ? -1 : 0);
  }
  return rule.exact_case ? strcmp(a, b) : CompareAsciiNoCase(a, b);
}

// True when a pair (first, second) of this comparison is out of order.
bool OutOfOrder(const sort_rule& rule, int result) {
  return rule.descending ? result < 0 : result > 0;
}

// ---- a stable merge sort over a singly linked list

template <class Node, class Link, class Before>
Node* MergeLists(Node* a, Node* b, Link link, Before before) {
  Node* head = nullptr;
  Node** tail = &head;
  while (a && b) {
    // b goes first only when it must come strictly before a: equal keys
    // keep their order.
    if (before(b, a)) {
      *tail = b;
      b = link(b);
    } else {
      *tail = a;
      a = link(a);
    }
    tail = &link(*tail);
  }
  *tail = a ? a : b;
  return head;
}

template <class Node, class Link, class Before>
Node* SortList(Node* head, Link link, Before before) {
  if (!head || !link(head)) return head;
  Node* slow = head;
  Node* fast = link(head);
  while (fast && link(fast)) {
    slow = link(slow);
    fast = link(link(fast));
  }
  Node* second = link(slow);
  link(slow) = nullptr;
  return MergeLists(SortList(head, link, before), SortList(second, link, before), link, before);
}

template <class Node, class Link>
Node* LastOf(Node* head, Link link) {
  Node* last = head;
  while (last && link(last)) last = link(last);
  return last;
}

const char* TitleOf(const kavel_collection* node) {
  const collection_document* record = node->Document();
  return record ? record->title : "";
}

struct sort_rules {
  sort_rule title, category1, category2;
};

void SortCategories(KavelCollection* c, const sort_rules& rules) {
  auto link = [](collection_category* x) -> collection_category*& { return x->next; };
  auto before = [&rules](collection_category* b, collection_category* a) {
    const int first = CompareTexts(rules.category1, a->category1, b->category1);
    if (first != 0) return OutOfOrder(rules.category1, first);
    return OutOfOrder(rules.category2, CompareTexts(rules.category2, a->category2, b->category2));
  };
  c->FirstCategory = SortList(c->FirstCategory, link, before);
  c->LastCategory = LastOf(c->FirstCategory, link);
}

auto TitleBefore(const sort_rule& rule) {
  return [&rule](kavel_collection* b, kavel_collection* a) {
    return OutOfOrder(rule, CompareTexts(rule, TitleOf(a), TitleOf(b)));
  };
}

void SortCategoryDocuments(collection_category* category, const sort_rule& rule) {
  auto link = [](kavel_collection* x) -> kavel_collection*& { return x->Document()->next_in_category; };
  category->first_node = SortList(category->first_node, link, TitleBefore(rule));
  category->last_node = LastOf(category->first_node, link);
}

// The node list rebuilt from the categories in order, then the documents
// that belong to none, in their order by title.
void RebuildNodeList(KavelCollection* c, const sort_rule& title_rule) {
  auto next = [](kavel_collection* x) -> kavel_collection*& { return x->next; };
  kavel_collection* loose = nullptr;
  kavel_collection** loose_tail = &loose;
  for (kavel_collection* node = c->FirstNode; node; node = node->next) {
    const collection_document* record = node->Document();
    if (record && record->category) continue;
    *loose_tail = node;
    loose_tail = &node->next;
  }
  *loose_tail = nullptr;
  loose = SortList(loose, next, TitleBefore(title_rule));
  kavel_collection* head = nullptr;
  kavel_collection** tail = &head;
  for (collection_category* category = c->FirstCategory; category; category = category->next) {
    for (kavel_collection* node = category->first_node; node; node = node->Document()->next_in_category) {
      *tail = node;
      tail = &node->next;
    }
  }
  *tail = loose;
  c->FirstNode = head;
  c->LastNode = LastOf(head, next);
}

}  // namespace

uint32_t KavelCollection::SortCollection(const char* title, const char* category,
                                         const char* category2, const char* properties) {
  return Guarded(this, [&]() -> uint32_t {
    // The pass answers for itself, except for a shortage: a document it
    // could not file under its category is not sorted as if it were.
    if (SetTitleAndCats(title, category, category2, properties) == kStatusOutOfMemory) Status = kStatusOutOfMemory;
    if (Status != 0) return 0;
    char scratch[kOptionValueMax + 1];
    if (properties && GetOptionValue(properties, "Sort=", scratch) && CompareAsciiNoCase(scratch, "Yes") != 0)
      return 1;
    sort_rules rules;
    rules.title = ReadRule(properties, "TitleSort=", scratch);
    rules.category1 = ReadRule(properties, "Cat1Sort=", scratch);
    rules.category2 = ReadRule(properties, "Cat2Sort=", scratch);
    if (FirstCategory) {
      SortCategories(this, rules);
      if (!rules.title.skip) {
        for (collection_category* c = FirstCategory; c; c = c->next) SortCategoryDocuments(c, rules.title);
      }
      RebuildNodeList(this, rules.title);
    } else {
      auto next = [](kavel_collection* x) -> kavel_collection*& { return x->next; };
      FirstNode = SortList(FirstNode, next, TitleBefore(rules.title));
      LastNode = LastOf(FirstNode, next);
    }
    ResetNodeIndex(this);
    return 1;
  }, 0);
}
