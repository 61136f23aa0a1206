// The rules on blanks and empty elements, and the moves the tree builder
// makes with misplaced nodes.
#include <cstring>
#include <initializer_list>

#include "html/parser/attributes.h"
#include "html/parser/build_common.h"
#include "html/parser/doctype.h"
#include "html/parser/input.h"
#include "html/parser/memory.h"
#include "html/parser/options.h"
#include "html/parser/printer.h"
#include "html/parser/strings.h"

thread_local int32_t g_after_body = 0;

namespace {

bool IsInlineNotField(const html_node* node) {
  return HasModel(node, kModelInline) && !HasModel(node, kModelField);
}

// span and font elements whose text keeps its blanks.
bool KeepsEdgeBlanks(const html_node* element) {
  if (element->tag != g_tags.span && element->tag != g_tags.font) return false;
  const html_attribute* face = GetNodeAttribute(element, "face");
  if (face && face->value && CompareNoCase(face->value, "monospace") == 0) return true;
  const html_attribute* style = GetNodeAttribute(element, "style");
  return style && style->value &&
         (HtmlStrCaseContains(style->value, "monospace") || HtmlStrCaseContains(style->value, "background"));
}

html_node* NewSpaceText(html_lexer* lexer) {
  html_node* node = AllocateNode();
  node->type = TextNode;
  node->start = lexer->buffer_length;
  PutBufferByte(lexer, ' ');
  node->end = lexer->buffer_length;
  return node;
}

void RemoveEmptyText(html_node* text) {
  if (text->end <= text->start) RemoveAndFreeNode(text);
}

html_node* FindHtmlAncestor(html_node* node) {
  while (node && node->tag != g_tags.html) node = node->parent;
  return node;
}

}  // namespace

void DiscardToken(html_lexer* lexer, html_node* element, html_node* node, int32_t code) {
  ReportElementProblem(lexer, element, node, code);
  DestroyNodeList(node);
}

bool DropsUnknownElement(html_lexer* lexer, html_node* element, html_node* node) {
  if (!IsElementToken(node) || node->tag) return false;
  DiscardToken(lexer, element, node, kDiscardingUnexpected);
  return true;
}

bool PlacesOtherToken(html_lexer* lexer, html_node* element, html_node* node) {
  if (AppendNonElementNode(element, node)) return true;
  if (node->type == DoctypeNode) {
    RelocateDoctypeNode(lexer, element, node);
    return true;
  }
  return DropsUnknownElement(lexer, element, node);
}

bool DropsFormEnd(html_lexer* lexer, html_node* element, html_node* node) {
  if (!IsEndOf(node, g_tags.form)) return false;
  lexer->bad_form = 1;
  DiscardToken(lexer, element, node, kDiscardingUnexpected);
  return true;
}

bool BlockKeepsParamOrArea(const html_node* element, const html_node* node) {
  return node->tag == g_tags.param ? HasModel(element, kModelParam) : element->tag == g_tags.map;
}

bool DropsParamOrArea(const html_node* parent, const html_node* node) {
  if (!parent || !parent->tag || (node->tag != g_tags.param && node->tag != g_tags.area)) return false;
  if (parent->tag == g_tags.body) return node->tag == g_tags.param;
  return BuiltAsBlock(parent) && !BlockKeepsParamOrArea(parent, node);
}

bool BuiltAsBlock(const html_node* element) {
  if (!element->tag) return false;
  if (element->tag == g_tags.noframes) return HasAncestorWithTag(element, g_tags.body);
  return element->tag->build == BuildBlockContent;
}

bool IsSingleSpace(const html_lexer* lexer, const html_node* text) {
  return text->type == TextNode && text->end == text->start + 1 && lexer->text[text->start] == ' ';
}

void RetagAsBreak(html_node* node) {
  HtmlFree(node->element);
  node->element = HtmlStrDup("br");
  node->tag = g_tags.br;
  node->type = StartTag;
}

void AppendTwoBreaks(html_lexer* lexer, html_node* parent, html_node* node) {
  ReplaceNodeTag(lexer, node, g_tags.br);
  FreeNodeAttributes(node);
  AppendChildNode(parent, node);
  AppendChildNode(parent, NewImpliedElement(lexer, "br"));
}

html_node* ImpliedFor(html_lexer* lexer, const char* name) {
  HandBack(lexer);
  return NewImpliedElement(lexer, name);
}

int AppendNonElementNode(html_node* parent, html_node* node) {
  switch (node->type) {
    case CommentNode:
    case PiNode:
    case CDataNode:
    case MarkedSection:
    case AspBlock:
    case JsteBlock:
    case PhpBlock:
      AppendChildNode(parent, node);
      return 1;
    default:
      return 0;
  }
}

void RelocateDoctypeNode(html_lexer* lexer, html_node* element, html_node* doctype) {
  ReportElementProblem(lexer, element, doctype, kDoctypeAfterTags);
  html_node* html = FindHtmlAncestor(element);
  // A document keeps one doctype: a later one goes.
  if (!html || (html->parent && GetDoctypeNode(html->parent))) {
    DiscardToken(lexer, element, doctype, kDiscardingUnexpected);
    return;
  }
  LinkNodeBefore(html, doctype);
}

html_node* RelocateToHead(html_lexer* lexer, html_node* element, html_node* node) {
  html_node* html = FindHtmlAncestor(element);
  html_node* head = nullptr;
  if (html) {
    for (html_node* child = html->first_child; child && !head; child = child->next) {
      if (child->tag == g_tags.head) head = child;
    }
  }
  if (!IsStartLike(node) || !head) {
    DiscardToken(lexer, element, node, kDiscardingUnexpected);
    return nullptr;
  }
  ReportElementProblem(lexer, element, node, kNotAllowedIn);
  AppendChildNode(head, node);
  return node;
}

bool ReopensInlineBefore(html_lexer* lexer, build_frame& frame, int32_t flag, html_node* node) {
  if (!(frame.flags & flag)) return false;
  frame.flags &= ~flag;
  return ScheduleInlineReplay(lexer, node) > 0;
}

void ReplaceNodeTag(html_lexer* lexer, html_node* node, const html_tag* tag) {
  ReportElementProblem(lexer, node, node, kObsoleteElement);
  node->earlier_tag = node->tag;
  node->tag = tag;
  HtmlFree(node->element);
  node->element = HtmlStrDup(tag->name);
  node->type = StartTag;
  node->implied = 1;
}

namespace {

// In block content, a lone blank right after an element that is no inline
// content (a block, or an area or param standing in the body) is no text to
// a reader: the element leaves the content's white space ignored. So is a
// blank that was all an inline element held, after an element that may hold
// blocks (ins, del) in the body: the body reads on after it as after a block.
bool BlankIgnoredAfter(const html_node* parent, const html_node* previous, bool all_it_held) {
  if (!previous || (previous->type != StartTag && previous->type != SelfClosingTag) || IsInlineNotField(parent))
    return false;
  if (!HasModel(previous, kModelInline)) return true;
  return all_it_held && HasModel(previous, kModelMixed) && parent->tag == g_tags.body;
}

}  // namespace

void HoistLeadingSpace(html_lexer* lexer, html_node* element, html_node* text) {
  if (!text || text->type != TextNode || text->end <= text->start || lexer->text[text->start] != ' ') return;
  const bool all_it_held = text->end == text->start + 1 && element->first_child == text && !text->next;
  ++text->start;
  html_node* parent = element->parent;
  const bool first_of_block = parent && parent->first_child == element && !IsInlineNotField(parent);
  if (IsInlineNotField(element) && parent && !first_of_block) {
    html_node* previous = element->previous;
    if (previous && previous->type == TextNode) {
      const bool ends_in_space = previous->end > previous->start && lexer->text[previous->end - 1] == ' ';
      if (!ends_in_space) {
        // The space sits right after the text, or at the end of the buffer.
        if (previous->end == text->start - 1 || previous->end == lexer->buffer_length) {
          if (previous->end == lexer->buffer_length) PutBufferByte(lexer, ' ');
          ++previous->end;
        } else {
          LinkNodeAfter(previous, NewSpaceText(lexer));
        }
      }
    } else if (!BlankIgnoredAfter(parent, previous, all_it_held)) {
      LinkNodeBefore(element, NewSpaceText(lexer));
    }
  }
  if (text->parent) RemoveEmptyText(text);
}

bool FoldsBlankAfterText(const html_lexer* lexer, const html_node* element, html_node* text) {
  const html_node* previous = element->last_child;
  if (!previous || previous->type != TextNode || previous->end <= previous->start) return true;
  if (lexer->text[previous->end - 1] != ' ' || text->end <= text->start || lexer->text[text->start] != ' ')
    return true;
  ++text->start;
  return text->end > text->start;
}

namespace {

// A block that holds nothing but one no-break space (a spacer paragraph) is
// an empty line of the text, as a cell of one is: the space is its content.
// So is a block or cell where the space sits alone in inline elements, each
// holding only the next (<p><span>&nbsp;</span></p>).
bool IsLoneNoBreakSpaceOfBlock(const html_node* element, const html_node* text, uint32_t blank) {
  if (blank != 2 || text->end - text->start != blank) return false;
  const html_node* child = text;
  while (element && element->first_child == child && element->last_child == child) {
    if (HasModel(element, kModelBlock) || element->tag == g_tags.td || element->tag == g_tags.th) return true;
    if (!IsInlineNotField(element)) return false;
    child = element;
    element = element->parent;
  }
  return false;
}

}  // namespace

void DropTrailingBlank(html_lexer* lexer, html_node* element, html_node* text, bool ends_at_br) {
  if (!text || text->type != TextNode || text->end <= text->start) return;
  uint32_t blank = 0;
  if (lexer->text[text->end - 1] == ' ') {
    blank = 1;
  } else if (lexer->input && lexer->input->encoding != kEncodingRaw && text->end - text->start >= 2 &&
             uint8_t(lexer->text[text->end - 2]) == 0xC2 && uint8_t(lexer->text[text->end - 1]) == 0xA0) {
    blank = 2;
  }
  // A blank before a break stays, in a cell too.
  if (!blank || ends_at_br || IsLoneNoBreakSpaceOfBlock(element, text, blank)) return;
  if (element->tag == g_tags.td || element->tag == g_tags.th) {
    if (text->end - text->start > blank) text->end -= blank;
    return;
  }
  text->end -= blank;
  if (IsInlineNotField(element)) lexer->pending_space = 1;
  if (text->parent) RemoveEmptyText(text);
}

bool HoistsLeadingBlank(const html_node* element) {
  return element && IsInlineNotField(element) && !HasModel(element, kModelEmpty) && element->tag != g_tags.pre &&
         !KeepsEdgeBlanks(element);
}

namespace {

// The blanks at each edge go one by one, as the rules on blanks say, until
// none is left: two written as references, or one on each side of an empty
// element that was dropped, would otherwise leave the element beginning or
// ending with a blank that a reader of the printed page trims. A text left
// empty goes, and the text next to it comes to the edge.
void TrimLeadingBlanks(html_lexer* lexer, html_node* element) {
  html_node* first = element->first_child;
  while (first && first->type == TextNode) {
    html_node* after = first->next;
    const uint32_t start = first->start;
    HoistLeadingSpace(lexer, element, first);
    if (element->first_child == after) first = after;  // the text went
    else if (first->start == start) break;             // no blank to trim
  }
}

void TrimTrailingBlanks(html_lexer* lexer, html_node* element, bool ends_at_br) {
  html_node* last = element->last_child;
  while (last && last->type == TextNode) {
    html_node* before = last->previous;
    const uint32_t end = last->end;
    DropTrailingBlank(lexer, element, last, ends_at_br);
    if (element->last_child == before) last = before;
    else if (last->end == end) break;
  }
}

}  // namespace

void TrimEdgeBlanks(html_lexer* lexer, html_node* element, bool ends_at_br) {
  if (KeepsEdgeBlanks(element)) return;
  if (element->tag != g_tags.pre) TrimLeadingBlanks(lexer, element);
  TrimTrailingBlanks(lexer, element, ends_at_br);
}

int IsDroppableEmptyElement(const html_lexer* lexer, const html_node* node) {
  if (node->type == TextNode) return 1;
  if (node->first_child) return 0;
  return IsDroppableWhenEmpty(node, lexer);
}

bool IsBareAnchor(const html_node* node) {
  return node->tag && node->tag == g_tags.a && PrintsWithoutAttributes(node);
}

bool IsEmphasisInItsOwnKind(const html_node* node, const html_node* parent) {
  return node->tag && (node->tag == g_tags.b || node->tag == g_tags.i) && parent && parent->tag == node->tag;
}

namespace {

// Whether the node is all its parent holds. With the lexer, a lone blank
// before it at the parent's start counts as nothing, as the parent's end
// trims it: a printed start tag broken at the margin leaves one there.
bool AloneInParent(const html_lexer* lexer, const html_node* node, const html_node* parent) {
  if (parent->last_child != node) return false;
  const html_node* first = parent->first_child;
  if (lexer && first != node && first->next == node && IsSingleSpace(lexer, first)) first = node;
  return first == node;
}

}  // namespace

int IsDroppableWhenEmpty(const html_node* node, const html_lexer* lexer) {
  // The clean-up unwraps it, id or not: empty, it goes at once, so that
  // the blanks beside it meet the edges of the outer one while they are
  // trimmed.
  if (IsEmphasisInItsOwnKind(node, node->parent)) return 1;
  if (node->tag == g_tags.a && node->attributes) return 0;
  if (node->tag == g_tags.p) return g_parser_options.drop_empty_paras ? 1 : 0;
  const html_node* parent = node->parent;
  if ((node->tag == g_tags.span || node->tag == g_tags.font) && parent && AloneInParent(lexer, node, parent) &&
      (parent->tag == g_tags.div || parent->tag == g_tags.p))
    return 0;
  if (!HasModel(node, kModelRow) && node->tag != g_tags.applet && node->tag != g_tags.object &&
      !GetNodeAttribute(node, "id") && !GetNodeAttribute(node, "name"))
    return 1;
  return 0;
}

void DiscardEmptyElement(html_lexer* lexer, html_node* element) {
  if (!element || element->first_child) return;
  if (IsDroppableEmptyElement(lexer, element)) {
    if (element->type != TextNode) ReportElementProblem(lexer, element, nullptr, kTrimEmptyElement);
    RemoveAndFreeNode(element);
    return;
  }
  if (element->tag != g_tags.p || !element->parent) return;
  ReplaceNodeTag(lexer, element, g_tags.br);
  LinkNodeAfter(element, NewImpliedElement(lexer, "br"));
}

void AddCellToEmptyRow(html_lexer* lexer, html_node* row) {
  if (row->first_child) return;
  html_node* cell = NewImpliedElement(lexer, "td");
  ReportElementProblem(lexer, row, cell, kMissingStartTag);
  AppendChildNode(row, cell);
}
