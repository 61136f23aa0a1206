// Restyling of presentational markup: center, font, nested divs and
// single-child formatting elements become declarations on the element that
// holds the text, lists that only indent become divs, neighbouring spans
// that say the same become one, and "-moz" declarations go.
#include <cstring>
#include <initializer_list>

#include "html/parser/attributes.h"
#include "html/parser/frame_stack.h"
#include "html/parser/lexer.h"
#include "html/parser/memory.h"
#include "html/parser/node.h"
#include "html/parser/options.h"
#include "html/parser/passes.h"
#include "html/parser/strings.h"
#include "html/parser/style_text.h"
#include "html/parser/tags.h"

namespace {

// What the rule that fired did besides setting the continuation: it took
// the current node out of the tree, asks for the rules to run on another
// node first, or ends the call.
struct rule_outcome {
  bool removed;
  html_node* run_on;
  bool end_call;
};
thread_local rule_outcome g_outcome;

bool HasTag(const html_node* node, const html_tag* tag) { return node && tag && node->tag == tag; }

bool IsOneOf(const html_node* node, std::initializer_list<const html_tag*> tags) {
  for (const html_tag* tag : tags)
    if (HasTag(node, tag)) return true;
  return false;
}

void Retag(html_node* node, const html_tag* tag) {
  HtmlFree(node->element);
  node->element = HtmlStrDup(tag->name);
  node->tag = tag;
}

bool SameText(const char* a, const char* b) {
  if (!a || !b) return !a && !b;
  return std::strcmp(a, b) == 0;
}

// Two lists of the same records in the same order: a record that only one
// list has (a style the other span lacks) makes them differ.
bool EqualAttributeLists(const html_attribute* a, const html_attribute* b) {
  for (; a && b; a = a->next, b = b->next)
    if (!SameText(a->name, b->name) || !SameText(a->value, b->value)) return false;
  return !a && !b;
}

bool IsNamedOneOf(const html_attribute* record, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (record->name && HtmlStrCmp(record->name, name) == 0) return true;
  return false;
}

// Whether every attribute of the node is one of the names: an element
// whose attributes all become declarations can be absorbed without losing
// a class, an id or an alignment.
bool HoldsOnlyAttributes(const html_node* node, std::initializer_list<const char*> names) {
  for (const html_attribute* record = node->attributes; record; record = record->next)
    if (!IsNamedOneOf(record, names)) return false;
  return true;
}

// A b, i or font child whose attributes all become the parent's
// declarations.
bool IsAbsorbableChild(const html_node* child, bool emphasis) {
  if (HasTag(child, g_tags.font)) return HoldsOnlyAttributes(child, {"style", "face", "size", "color"});
  return emphasis && IsOneOf(child, {g_tags.b, g_tags.i}) && HoldsOnlyAttributes(child, {"style"});
}

// The child's look becomes declarations of the node, and its content the
// node's.
void AbsorbStyledChild(html_node* node, html_node* child) {
  MergeChildStyle(node, child);
  if (HasTag(child, g_tags.b)) AddStyleDeclaration(node, "font-weight: bold");
  else if (HasTag(child, g_tags.i)) AddStyleDeclaration(node, "font-style: italic");
  else AddFontAttributeStyles(node, child->attributes);
  AbsorbOnlyChild(node);
}

// Frees the node's style records but the last in list order and, with
// `font_attributes`, its face, size and colour records.
void DropAttributesBesideLastStyle(html_node* node, bool font_attributes) {
  html_attribute* last_style = nullptr;
  for (html_attribute* record = node->attributes; record; record = record->next)
    if (IsNamedOneOf(record, {"style"})) last_style = record;
  for (html_attribute** link = &node->attributes; *link;) {
    html_attribute* record = *link;
    const bool style = IsNamedOneOf(record, {"style"});
    if ((style && record != last_style) || (font_attributes && IsNamedOneOf(record, {"face", "size", "color"}))) {
      *link = record->next;
      FreeAttributeRecord(record);
    } else {
      link = &record->next;
    }
  }
}

bool IsNonEmptyText(const html_node* node) { return node && node->type == TextNode && node->end > node->start; }

// Removes each declaration that holds "-moz" (at the start or after a blank
// or a semicolon), in its name or its value, from its first character up to
// and with its semicolon; without one the text ends there.
void PurgeMozDeclarations(html_node* node) {
  html_attribute* style = nullptr;
  for (html_attribute* record = node->attributes; record; record = record->next) {
    if (record->name && HtmlStrCmp(record->name, "style") == 0 && record->value &&
        std::strstr(record->value, "-moz")) {
      style = record;
      break;
    }
  }
  if (!style) return;
  char* text = style->value;
  for (char* at = std::strstr(text, "-moz"); at; at = std::strstr(at, "-moz")) {
    if (at != text && at[-1] != ' ' && at[-1] != ';') {
      at += 4;
      continue;
    }
    char* start = at;
    while (start != text && start[-1] != ';') --start;
    while (start < at && start[0] == ' ') ++start;
    char* semicolon = std::strchr(at, ';');
    if (!semicolon) {
      *start = '\0';
      break;
    }
    std::memmove(start, semicolon + 1, std::strlen(semicolon + 1) + 1);
    at = start;
  }
}

// Moves a list that follows an item into that item.
void MoveListIntoItem(html_node* item, html_node* list) {
  html_node* after = list->next;
  UnlinkNode(list);
  AppendChildNode(item, list);
  item->next = after;
  RelinkNode(item);
}

bool IsUlOrOl(const html_node* node) { return IsOneOf(node, {g_tags.ul, g_tags.ol}); }

}  // namespace

int ListToIndentedDiv(html_lexer*, html_node* node, html_node**) {
  if (!IsOneOf(node, {g_tags.dir, g_tags.ul, g_tags.ol}) || !HasSingleChild(node) ||
      !HasTag(node->first_child, g_tags.li) || !node->first_child->implied)
    return 0;
  Retag(node, g_tags.div);
  AddStyleDeclaration(node, "margin-left: 2em");
  AbsorbOnlyChild(node);
  return 1;
}

int FlattenNestedList(html_lexer*, html_node* node, html_node** continuation) {
  if (!IsUlOrOl(node) || !node->first_child) return 0;
  if (node->first_child->next) {
    for (html_node* child = node->first_child; child && child->next;) {
      if (HasTag(child, g_tags.li) && child->last_child && HasTag(child->last_child, g_tags.br) &&
          child->last_child != child->first_child)
        RemoveAndFreeNode(child->last_child);
      if (HasTag(child, g_tags.li) && IsUlOrOl(child->next)) {
        MoveListIntoItem(child, child->next);
        continue;
      }
      child = child->next;
    }
    return 0;
  }
  html_node* item = node->first_child;
  html_node* inner = item->first_child;
  if (!inner || inner->tag != node->tag) return 0;
  // The inner list takes the list's place; the item's other content stays
  // behind it.
  html_node* former_next = node->next;
  UnlinkNode(inner);
  LinkNodeBefore(node, inner);
  html_node* place = inner;
  while (html_node* rest = item->first_child) {
    UnlinkNode(rest);
    LinkNodeAfter(place, rest);
    place = rest;
  }
  RemoveAndFreeNode(node);
  g_outcome.removed = true;
  *continuation = former_next;
  html_node* before = inner->previous;
  if (IsUlOrOl(before) && before->last_child) {
    html_node* after = inner->next;
    UnlinkNode(inner);
    AppendChildNode(before->last_child, inner);
    before->next = after;
    RelinkNode(before);
  }
  g_outcome.run_on = inner;
  return 1;
}

int ConvertCenterElement(html_lexer* lexer, html_node* node, html_node** continuation) {
  if (!HasTag(node, g_tags.center)) return 0;
  if (!g_parser_options.drop_font_tags) {
    Retag(node, g_tags.div);
    AddStyleDeclaration(node, "text-align: center");
    return 1;
  }
  html_node* br = NewImpliedElement(lexer, "br");
  if (node->last_child) LinkNodeAfter(node->last_child, br);
  else LinkNodeBefore(node, br);
  ReplaceElementByContent(node, continuation);
  g_outcome.removed = true;
  return 1;
}

int MergeNestedDivs(html_lexer*, html_node* node, html_node**) {
  if (!HasTag(node, g_tags.div) || !HasSingleChild(node) || !HasTag(node->first_child, g_tags.div) ||
      !HoldsOnlyAttributes(node->first_child, {"style"}))
    return 0;
  MergeChildStyle(node, node->first_child);
  AbsorbOnlyChild(node);
  return 1;
}

int MergeAdjacentSpans(html_lexer*, html_node* node, html_node** continuation) {
  if (!HasTag(node, g_tags.span) || !HasSingleChild(node) || node->first_child->type != TextNode) return 0;
  html_node* second = node->next;
  if (!HasTag(second, g_tags.span) || !HasSingleChild(second) || second->first_child->type != TextNode) return 0;
  if (!EqualAttributeLists(node->attributes, second->attributes)) return 0;
  html_node* a = node->first_child;
  const html_node* b = second->first_child;
  // One text can cover both only where the second follows the first in
  // the buffer.
  if (a->end != b->start) return 0;
  a->end = b->end;
  RemoveAndFreeNode(second);
  *continuation = node;
  return 1;
}

int MoveChildStylesToBlock(html_lexer*, html_node* node, html_node**) {
  if (!node->tag || !(node->tag->model & (kModelBlock | kModelList | kModelDefList | kModelTable)) ||
      IsOneOf(node, {g_tags.table, g_tags.tr, g_tags.li}))
    return 0;
  if (!HasTag(node, g_tags.caption)) AlignAttributeToStyle(node);
  if (!HasSingleChild(node) || !IsAbsorbableChild(node->first_child, true)) return 0;
  AbsorbStyledChild(node, node->first_child);
  return 1;
}

int MoveChildStylesToInline(html_lexer*, html_node* node, html_node**) {
  if (HasTag(node, g_tags.font) || !node->tag || !(node->tag->model & (kModelInline | kModelRow)) ||
      !HasSingleChild(node) || !IsAbsorbableChild(node->first_child, g_parser_options.logical_emphasis != 0))
    return 0;
  AbsorbStyledChild(node, node->first_child);
  return 1;
}

int ConvertFontToSpan(html_lexer*, html_node* node, html_node** continuation) {
  if (!HasTag(node, g_tags.font)) return 0;
  if (g_parser_options.drop_font_tags) {
    ReplaceElementByContent(node, continuation);
    g_outcome.removed = true;
    g_outcome.end_call = true;
    return 1;
  }
  if (node->parent && HasSingleChild(node->parent)) return 0;
  // Of the style records the last in list order stays, and the face, size
  // and colour become declarations in it (they would go with a record that
  // is dropped); a class or an id stays too.
  DropAttributesBesideLastStyle(node, false);
  AddFontAttributeStyles(node, node->attributes);
  DropAttributesBesideLastStyle(node, true);
  Retag(node, g_tags.span);
  return 1;
}

int AbsorbFollowingSpace(html_lexer* lexer, html_node* node, html_node** continuation) {
  if (!IsOneOf(node, {g_tags.span, g_tags.font})) return 0;
  html_node* space = node->next;
  html_node* first = node->first_child;
  // The space joins the text only where it follows that text in the buffer.
  if (space && space->type == TextNode && space->end == space->start + 1 && lexer->text[space->start] == ' ' &&
      IsNonEmptyText(first) && first->end == space->start) {
    first->end += 1;
    *continuation = RemoveAndFreeNode(space);
  }
  return 1;
}

html_node* ApplyCleanRules(html_lexer* lexer, html_node* node) {
  if (!lexer || !node) return nullptr;
  using Rule = int (*)(html_lexer*, html_node*, html_node**);
  static constexpr Rule kRules[] = {ListToIndentedDiv,      FlattenNestedList,       ConvertCenterElement,
                                    MergeNestedDivs,        MergeAdjacentSpans,      MoveChildStylesToBlock,
                                    MoveChildStylesToInline, ConvertFontToSpan,      AbsorbFollowingSpace};
  // A rule may ask for the rules to run on another node before the call
  // goes on: those calls are frames here, not recursion.
  struct RuleFrame {
    html_node* continuation;
    html_node* current;
    bool resume;          // a rule fired and asked for a call that has ended
    bool removed;
    // A call a rule asked for runs the rules on its node only: the node's
    // following siblings are the asking call's to reach (run twice, a rule
    // could free the node the asking call goes on with).
    bool single;
  };
  HtmlFrameStack<RuleFrame> frames;
  frames.Push(RuleFrame{node, node, false, false, false});
  html_node* result = nullptr;
  while (!frames.Empty()) {
    RuleFrame& frame = frames.Top();
    bool go_on = true;
    if (!frame.resume) {
      if (!IsElementNode(frame.current)) {
        go_on = false;
      } else {
        PurgeMozDeclarations(frame.current);
        g_outcome = rule_outcome{};
        bool fired = false;
        for (Rule rule : kRules) {
          if (rule(lexer, frame.current, &frame.continuation)) {
            fired = true;
            break;
          }
        }
        frame.removed = g_outcome.removed;
        if (!fired || g_outcome.end_call) {
          go_on = false;
        } else if (g_outcome.run_on) {
          frame.resume = true;
          html_node* run_on = g_outcome.run_on;
          frames.Push(RuleFrame{run_on, run_on, false, false, true});
          continue;
        }
      }
    }
    RuleFrame& current = frames.Top();
    current.resume = false;
    if (go_on && !current.single) {
      if (current.continuation == current.current) {
        current.current = current.current->next;
        continue;
      }
      if (current.removed || current.continuation != current.current->previous) {
        current.current = current.continuation;
        continue;
      }
    }
    result = current.continuation;
    frames.Pop();
  }
  return result;
}

html_node* CleanSubtree(html_lexer* lexer, html_node* node) {
  if (!node) return nullptr;
  HtmlFrameStack<html_node*> open;
  open.Push(node);
  html_node* child = node->first_child;
  for (;;) {
    if (child) {
      open.Push(child);
      child = child->first_child;
      continue;
    }
    html_node* done = ApplyCleanRules(lexer, open.Pop());
    if (open.Empty()) return done;
    child = done ? done->next : nullptr;
  }
}

void RestyleDocumentTree(html_lexer* lexer, html_node* document) {
  CleanSubtree(lexer, document);
  if (!g_parser_options.clean) return;
  ConvertStylesToClasses(lexer, document);
  AddGeneratedStyleElement(lexer, document);
}
