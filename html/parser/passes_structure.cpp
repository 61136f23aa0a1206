// The structural clean-up passes: nesting that adds nothing, indentation
// made of lists and blockquotes, trailing line breaks, row spans past the
// table, form elements.
#include <cassert>
#include <cstdio>
#include <initializer_list>
#include <unordered_set>

#include "html/parser/attributes.h"
#include "html/parser/char_classes.h"
#include "html/parser/lexer.h"
#include "html/parser/memory.h"
#include "html/parser/node.h"
#include "html/parser/pass_walk.h"
#include "html/parser/passes.h"
#include "html/parser/printer.h"
#include "html/parser/strings.h"
#include "html/parser/style_text.h"
#include "html/parser/tags.h"
#include "html/parser/tree_builder.h"

namespace {

bool HasTag(const html_node* node, const html_tag* tag) { return node && tag && node->tag == tag; }

bool IsListElement(const html_node* node) {
  return node && node->tag && node->tag->build == BuildListContent;
}

// Element name and tag change together.
void Retag(html_node* node, const html_tag* tag) {
  HtmlFree(node->element);
  node->element = HtmlStrDup(tag->name);
  node->tag = tag;
}

// An element left empty that a reader would drop empty (the document's
// structure aside).
bool IsEmptiedAndDroppable(const html_node* node, const html_node* top) {
  return node && node != top && !node->first_child && IsElementNode(node) && node->tag &&
         !(node->tag->model & kModelHtml) && IsDroppableWhenEmpty(node);
}

// The walk of the unwrapping passes: a node that `unwrap` picks is replaced
// by its content, which is then walked as part of the same list. With
// `drop_emptied_parents`, an empty node whose going leaves its parent empty
// takes the parent with it when a reader would drop that parent empty, and
// so on up.
template <typename Unwrap>
void UnwrapWhere(html_node* first, Unwrap&& unwrap, bool drop_emptied_parents = false) {
  const html_node* top = first ? first->parent : nullptr;
  for (html_node* node = first; node;) {
    if (unwrap(node)) {
      html_node* parent = node->parent;
      html_node* next = node->next;
      html_node* resume = nullptr;
      const bool had_children = node->first_child != nullptr;
      ReplaceElementByContent(node, &resume);
      while (!had_children && drop_emptied_parents && IsEmptiedAndDroppable(parent, top)) {
        html_node* outer = parent->parent;
        next = parent->next;
        RemoveAndFreeNode(parent);
        parent = outer;
      }
      node = had_children ? resume : NextAfterRemoved(next, parent, top);
      continue;
    }
    node = node->first_child ? node->first_child : NextAfterSubtree(node, top);
  }
}

bool IsRowContent(const html_node* node) { return node->tag && (node->tag->model & kModelRow); }

bool IsOneOf(const html_node* node, std::initializer_list<const html_tag*> tags) {
  if (!node || !node->tag) return false;
  for (const html_tag* tag : tags)
    if (tag && node->tag == tag) return true;
  return false;
}

// font, span, div or p holding one break-like node.
bool WrapsOneBreak(const html_node* node) {
  return IsOneOf(node, {g_tags.font, g_tags.span, g_tags.div, g_tags.p}) && HasSingleChild(node) &&
         IsBreakLike(node->first_child);
}

// div or p holding one font or span that holds one break-like node.
bool WrapsWrappedBreak(const html_node* node) {
  return IsOneOf(node, {g_tags.div, g_tags.p}) && HasSingleChild(node) &&
         IsOneOf(node->first_child, {g_tags.font, g_tags.span}) && HasSingleChild(node->first_child) &&
         IsBreakLike(node->first_child->first_child);
}

bool IsSingleSpace(const html_lexer* lexer, const html_node* node) {
  return node && node->type == TextNode && node->end == node->start + 1 && lexer &&
         lexer->text[node->start] == ' ';
}

// A rowspan value: leading blanks and a sign, then digits; none reads as 0.
int64_t ReadSpanValue(const char* value) {
  if (!value) return 0;
  while (*value == ' ' || *value == '\t' || *value == '\n' || *value == '\r') ++value;
  bool negative = false;
  if (*value == '+' || *value == '-') negative = *value++ == '-';
  int64_t n = 0;
  for (; *value >= '0' && *value <= '9'; ++value)
    if (n < 1000000000) n = n * 10 + (*value - '0');
  return negative ? -n : n;
}

// Rows from the cell's own row on, counted until they pass `limit`.
int64_t RowsFromCell(const html_node* cell, int64_t limit) {
  int64_t count = 0;
  for (const html_node* row = cell->parent; row; row = row->next) {
    if (row != cell->parent && !IsOneOf(row, {g_tags.tr, g_tags.th})) break;
    if (++count > limit) break;
  }
  return count;
}

void ClampCellRowSpan(html_node* cell) {
  for (;;) {
    html_attribute* rowspan = GetNodeAttribute(cell, "rowspan");
    if (!rowspan) return;
    const int64_t value = ReadSpanValue(rowspan->value);
    if (value <= 1) {
      DeleteNodeAttribute(cell, rowspan);
      continue;
    }
    const int64_t rows = RowsFromCell(cell, value);
    if (rows >= value) return;
    DeleteNodeAttribute(cell, rowspan);
    if (rows <= 1) continue;
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(rows));
    AddNodeAttribute(cell, "rowspan", text);
    return;
  }
}

// The element before the node, past nodes that are neither text nor
// element (comments, instructions) and empty texts; null where none is.
const html_node* ElementBefore(const html_node* node) {
  const html_node* before = node->previous;
  while (before && !IsElementNode(before) && (before->type != TextNode || before->end <= before->start))
    before = before->previous;
  return before && IsElementNode(before) ? before : nullptr;
}

// A lone blank in the body right after a block: the body skips it, even
// written as a reference, where the content of a div kept it as text.
bool SkippedByTheBody(const html_lexer* lexer, const html_node* node) {
  if (!HasTag(node->parent, g_tags.body) || !IsSingleSpace(lexer, node)) return false;
  const html_node* before = ElementBefore(node);
  return before && before->tag && !((before->tag->model & kModelInline) && !(before->tag->model & kModelMixed));
}

// The content of an unwrapped div, `first` to `last`, now in its parent:
// the blanks a reader of the printed page skips there go.
void DropBlanksTheBodySkips(const html_lexer* lexer, html_node* first, const html_node* last) {
  for (html_node* node = first; node;) {
    html_node* next = node == last ? nullptr : node->next;
    if (SkippedByTheBody(lexer, node)) RemoveAndFreeNode(node);
    node = next;
  }
}

}  // namespace

void UnwrapNestedEmphasis(html_node* first) {
  // An empty inner element (kept for its id) that was all the outer one
  // held leaves it empty, which a reader of the printed page drops: it goes
  // here already.
  UnwrapWhere(first, [](const html_node* node) { return IsEmphasisInItsOwnKind(node, node->parent); }, true);
}

void UnwrapBareDivs(html_lexer* lexer, html_node* first) {
  // A bare div whose first child is a bare div around a paragraph begins
  // with that paragraph once the inner div is gone, and goes too, so that a
  // tree read back from its print loses no further div. The walk meets the
  // inner div first: a div that goes as the first child of one that goes
  // with it waits for that one, and the chain is unwrapped from its
  // outermost div down: each node moves once, where moving each div's
  // content up one level at a time would move a chain of n divs' content
  // n times.
  const html_node* top = first ? first->parent : nullptr;
  std::unordered_set<const html_node*> waiting;
  WalkPostOrder(first, [&](html_node* node) {
    if (!PrintsAsBareDiv(node)) return;
    if (!HasTag(node->first_child, g_tags.p) && !waiting.count(node->first_child)) return;
    html_node* parent = node->parent;
    if (parent && parent != top && parent->first_child == node && PrintsAsBareDiv(parent)) {
      waiting.insert(node);
      return;
    }
    const html_node* last = node->last_child;
    while (waiting.count(last)) last = last->last_child;
    html_node* resume = nullptr;
    for (html_node* div = node; div;) {
      html_node* inner = waiting.erase(div->first_child) ? div->first_child : nullptr;
      ReplaceElementByContent(div, &resume);
      div = inner;
    }
    DropBlanksTheBodySkips(lexer, resume, last);
  });
  assert(waiting.empty());
}

void UnwrapRowGroups(html_node* first) {
  // A row group that held no rows (kept for its id or name) and was all its
  // table held leaves an empty table, which a reader of the printed page
  // drops (and then the element it alone stood in): they go here already.
  UnwrapWhere(
      first, [](const html_node* node) { return node->tag && (node->tag->model & kModelRowGroup); }, true);
}

void ListsToBlockquotes(html_node* first) {
  WalkPostOrder(first, [](html_node* node) {
    if (!IsListElement(node) || !HasSingleChild(node) || !node->first_child->implied) return;
    AbsorbOnlyChild(node);
    Retag(node, g_tags.blockquote);
    node->implied = 1;
  });
}

namespace {

// The attributes of a blockquote that the indenting div absorbs go onto the
// div: its style is merged into the div's, any other attribute (its id)
// moves where the div has none of that name. Whether a style was merged.
bool CarryAbsorbedQuoteAttributes(html_node* div, html_node* quote) {
  bool merged_style = false;
  if (const html_attribute* style = GetNodeAttribute(quote, "style"); style && style->value) {
    MergeChildStyle(div, quote);
    merged_style = true;
  }
  for (html_attribute** link = &quote->attributes; *link;) {
    html_attribute* record = *link;
    if (!record->name || HtmlStrCmp(record->name, "style") == 0 || GetNodeAttribute(div, record->name)) {
      link = &record->next;
      continue;
    }
    *link = record->next;
    record->next = nullptr;
    html_attribute** tail = &div->attributes;
    while (*tail) tail = &(*tail)->next;
    *tail = record;
  }
  return merged_style;
}

}  // namespace

void IndentBlockquotesAsDivs(html_node* first) {
  // The node becomes a div before its content is walked: what the content
  // becomes does not depend on it.
  WalkPreOrder(first, [](html_node* node) {
    if (!HasTag(node, g_tags.blockquote) || !node->implied) return;
    int level = 1;
    bool carried_style = false;
    while (HasSingleChild(node) && HasTag(node->first_child, g_tags.blockquote)) {
      carried_style |= CarryAbsorbedQuoteAttributes(node, node->first_child);
      AbsorbOnlyChild(node);
      ++level;
    }
    Retag(node, g_tags.div);
    char style[40];
    std::snprintf(style, sizeof style, "margin-left: %dem", 2 * level);
    if (carried_style) AddStyleDeclaration(node, style);
    else AddNodeAttribute(node, "style", style);
  });
}

void UseLogicalEmphasis(html_node* first) {
  WalkPreOrder(first, [](html_node* node) {
    if (HasTag(node, g_tags.b) && g_tags.strong) Retag(node, g_tags.strong);
    else if (HasTag(node, g_tags.i) && g_tags.em) Retag(node, g_tags.em);
  });
}

namespace {

// A text that is empty or one blank. A stray end tag dropped between two
// runs of white space splits them into such texts: a reader takes them as
// one run.
bool IsLoneBlankOrEmpty(const html_lexer* lexer, const html_node* node) {
  return node && node->type == TextNode && (node->end <= node->start || IsSingleSpace(lexer, node));
}

// The element that starts a paragraph right after a break, with only a
// blank between the two, which a reader of the printed page drops, even
// written as a reference; null where there is none.
html_node* ParagraphAfterBlankAfterBreak(const html_lexer* lexer, const html_node* node) {
  if (!HasTag(node, g_tags.br)) return nullptr;
  bool blank = false;
  html_node* next = node->next;
  for (; IsLoneBlankOrEmpty(lexer, next); next = next->next) blank = blank || next->end > next->start;
  if (!blank || !next || !IsElementNode(next) || !next->tag || !(next->tag->model & kModelStartsParagraph))
    return nullptr;
  return next;
}

}  // namespace

void TrimTrailingBreaks(html_lexer* lexer, html_node* first) {
  const html_node* top = first ? first->parent : nullptr;
  for (html_node* node = first; node;) {
    html_node* parent = node->parent;
    html_node* next = node->next;
    if (IsRowContent(node) && node->first_child) {
      html_node* last = node->last_child;
      if (HasTag(last, g_tags.br) || WrapsOneBreak(last) || WrapsWrappedBreak(last)) RemoveAndFreeNode(last);
    } else if (html_node* paragraph = ParagraphAfterBlankAfterBreak(lexer, node)) {
      while (node->next != paragraph) RemoveAndFreeNode(node->next);
      node = paragraph;
      continue;
    } else if (HasTag(node, g_tags.li) && IsBreakLike(node->last_child)) {
      if (HasTag(node->last_child, g_tags.br)) RemoveAndFreeNode(node->last_child);
    } else if (!next && HasTag(parent, g_tags.body)) {
      const bool empty_text = node->type == TextNode && node->end <= node->start;
      if (empty_text || HasTag(node, g_tags.br) || WrapsOneBreak(node) || WrapsWrappedBreak(node)) {
        RemoveAndFreeNode(node);
        node = NextAfterRemoved(nullptr, parent, top);
        continue;
      }
    }
    node = node->first_child ? node->first_child : NextAfterSubtree(node, top);
  }
}

bool LosesTrailingBreakOnRead(const html_node* element) {
  if (!element) return false;
  const html_node* last = element->last_child;
  while (last && last->type == TextNode && last->end <= last->start) last = last->previous;
  if (!last) return false;
  if (HasTag(element, g_tags.li)) return HasTag(last, g_tags.br);
  if (!IsRowContent(element) && !HasTag(element, g_tags.body)) return false;
  return HasTag(last, g_tags.br) || WrapsOneBreak(last) || WrapsWrappedBreak(last);
}

void ClampRowSpans(html_lexer*, html_node* first) {
  WalkPreOrder(first, [](html_node* node) {
    if (IsOneOf(node, {g_tags.td, g_tags.th})) ClampCellRowSpan(node);
  });
}

void DropInputAndFormElements(html_lexer*, html_node* first) {
  for (html_node* node = first; node;) {
    if (IsOneOf(node, {g_tags.input, g_tags.form})) node = RemoveElementKeepContent(node);
    else node = node->next;
  }
}
