// The table, column group, row group and row routines.
#include "html/parser/build_common.h"
#include "html/parser/memory.h"

namespace {

enum : int32_t { kLoop = 1, kAfterMoved, kAfterCell };

bool IsCellStart(const html_node* node) {
  return IsStartLike(node) && (node->tag == g_tags.td || node->tag == g_tags.th);
}

// A row that ends without its end tag goes when it is empty, as any empty
// element; one that stays (it has an id or a name) gets the cell its end
// tag would have given it, as the printed row reads back with one.
void EndOpenRow(html_lexer* lexer, html_node* row) {
  if (!row->first_child && !IsDroppableEmptyElement(lexer, row)) AddCellToEmptyRow(lexer, row);
  else DiscardEmptyElement(lexer, row);
}

// Row groups that held no rows (kept for an id or a name) and are all the
// table holds go at its end, as the clean-up unwraps them: the table goes
// then as any empty one, and the element around it trims the blanks that
// come to its edge, as a reader of the printed page, which meets neither,
// does.
void DropEmptyRowGroups(html_lexer* lexer, html_node* table) {
  for (const html_node* child = table->first_child; child; child = child->next)
    if (child->first_child || !HasModel(child, kModelRowGroup)) return;
  while (html_node* group = table->first_child) {
    ReportElementProblem(lexer, group, nullptr, kTrimEmptyElement);
    RemoveAndFreeNode(group);
  }
}

Step EndTable(html_lexer* lexer, build_frame& frame) {
  lexer->stack_base = frame.saved_base;
  DropEmptyRowGroups(lexer, frame.element);
  DiscardEmptyElement(lexer, frame.element);
  return Step::kFinished;
}

html_node* ImpliedRow(html_lexer* lexer, html_node* parent) {
  html_node* row = ImpliedFor(lexer, "tr");
  ReportElementProblem(lexer, parent, row, kMissingStartTag);
  AppendChildNode(parent, row);
  return row;
}

// A lone blank moved before a table in the body where the body holds no
// content yet, or reads on after a block or an element that may hold
// blocks (ins, del, script): the body skips one it reads there, and so does
// a reader of the printed page.
bool SkippedInBody(const html_lexer* lexer, const html_node* text) {
  if (!IsSingleSpace(lexer, text) || !text->parent || text->parent->tag != g_tags.body) return false;
  const html_node* before = text->previous;
  while (before && !IsStartLike(before) && !(IsText(before) && before->end > before->start)) before = before->previous;
  if (!before) return true;
  return !IsText(before) && !(HasModel(before, kModelInline) && !HasModel(before, kModelMixed));
}

// Text and elements found inside a table go before it; an element moved so
// is built there with outside table set. Answers the element to build, or
// null.
html_node* MoveBeforeTable(html_lexer* lexer, build_frame& frame, html_node* node) {
  html_node* element = frame.element;
  ReportElementProblem(lexer, element, node, kNotAllowedIn);
  if (element->tag == g_tags.table) LinkNodeBefore(element, node);
  else if (!LinkBeforeEnclosingTable(element, node)) {
    DestroyNodeList(node);
    return nullptr;
  }
  // A param or an area goes where the element around the table would have
  // read it, or not at all: kept there, a reading of the printed page
  // would drop it.
  if (DropsParamOrArea(node->parent, node)) {
    RemoveAndFreeNode(node);
    return nullptr;
  }
  if (IsText(node)) {
    if (SkippedInBody(lexer, node)) RemoveAndFreeNode(node);
    return nullptr;
  }
  frame.saved_value = lexer->outside_table;
  lexer->outside_table = 1;
  frame.held = node->parent;
  frame.held_other = node->previous;
  return node;
}

// Back from an element built before the table (frame.held: its parent;
// frame.held_other: the node before it). A lone blank that an inline
// element moved out in front of itself goes where the body skips one it
// reads there, as in the body's own reading of an inline element.
void AfterMovedElement(html_lexer* lexer, const build_frame& frame) {
  lexer->outside_table = frame.saved_value;
  html_node* first = frame.held_other ? frame.held_other->next : frame.held->first_child;
  if (first && IsText(first) && SkippedInBody(lexer, first)) RemoveAndFreeNode(first);
}

bool Movable(const html_node* node) {
  return IsText(node) || (IsStartLike(node) && HasModel(node, kModelBlock | kModelInline));
}

}  // namespace

Step StepTable(html_lexer* lexer, build_frame& frame, build_request& request) {
  html_node* table = frame.element;
  if (frame.phase == kPhaseStart) {
    CancelInlineReplay(lexer);
    frame.saved_base = lexer->stack_base;
    lexer->stack_base = lexer->stack_depth;
  } else if (frame.phase == kAfterMoved) {
    AfterMovedElement(lexer, frame);
  }
  frame.phase = kLoop;
  for (;;) {
    html_node* node = ReadNextToken(lexer, kIgnoreWhitespace);
    if (!node) {
      ReportElementProblem(lexer, table, nullptr, kMissingEndTag);
      return EndTable(lexer, frame);
    }
    if (ClosesElement(node, table)) {
      DestroyNodeList(node);
      table->closed = 1;
      return EndTable(lexer, frame);
    }
    if (AppendNonElementNode(table, node)) continue;
    if (DropsFormEnd(lexer, table, node)) continue;
    if (!node->tag && !IsText(node)) {
      DiscardToken(lexer, table, node, kDiscardingUnexpected);
      continue;
    }
    if (IsStartLike(node) && (node->tag == g_tags.td || node->tag == g_tags.th || node->tag == g_tags.table))
      return BuildChild(frame, request, ImpliedRow(lexer, table), kIgnoreWhitespace, kLoop);
    if (Movable(node)) {
      if (html_node* moved = MoveBeforeTable(lexer, frame, node))
        return BuildChild(frame, request, moved, kIgnoreWhitespace, kAfterMoved);
      continue;
    }
    if (IsStartLike(node) && HasModel(node, kModelHead)) {
      if (html_node* moved = RelocateToHead(lexer, table, node))
        return BuildChild(frame, request, moved, kIgnoreWhitespace, kLoop);
      continue;
    }
    if (IsEndTag(node) && HasModel(node, kModelTableParts)) {
      DiscardToken(lexer, table, node, kDiscardingUnexpected);
      continue;
    }
    if (EndsAncestor(node, table)) {
      ReportElementProblem(lexer, table, node, kMissingEndTagBefore);
      HandBack(lexer);
      return EndTable(lexer, frame);
    }
    if (!HasModel(node, kModelTable)) {
      ReportElementProblem(lexer, table, node, kNotAllowedIn);
      HandBack(lexer);
      return EndTable(lexer, frame);
    }
    if (IsStartLike(node)) {
      AppendChildNode(table, node);
      return BuildChild(frame, request, node, kIgnoreWhitespace, kLoop);
    }
    DiscardToken(lexer, table, node, kDiscardingUnexpected);
  }
}

Step StepColumnGroup(html_lexer* lexer, build_frame& frame, build_request&) {
  html_node* group = frame.element;
  for (;;) {
    html_node* node = ReadNextToken(lexer, kIgnoreWhitespace);
    if (!node) return Step::kFinished;
    if (ClosesElement(node, group)) {
      DestroyNodeList(node);
      group->closed = 1;
      return Step::kFinished;
    }
    if (AppendNonElementNode(group, node)) continue;
    if (DropsFormEnd(lexer, group, node)) continue;
    if (EndsAncestor(node, group)) {
      HandBack(lexer);
      return Step::kFinished;
    }
    if (IsElementToken(node) && node->tag == g_tags.col) {
      if (IsStartLike(node)) AppendChildNode(group, node);
      else DiscardToken(lexer, group, node, kDiscardingUnexpected);
      continue;
    }
    if (!node->tag && !IsText(node)) {
      DiscardToken(lexer, group, node, kDiscardingUnexpected);
      continue;
    }
    HandBack(lexer);
    return Step::kFinished;
  }
}

Step StepRowGroup(html_lexer* lexer, build_frame& frame, build_request& request) {
  html_node* group = frame.element;
  if (frame.phase == kAfterMoved) AfterMovedElement(lexer, frame);
  frame.phase = kLoop;
  for (;;) {
    html_node* node = ReadNextToken(lexer, kIgnoreWhitespace);
    if (!node) {
      DiscardEmptyElement(lexer, group);
      return Step::kFinished;
    }
    if (ClosesElement(node, group)) {
      DestroyNodeList(node);
      group->closed = 1;
      DiscardEmptyElement(lexer, group);
      return Step::kFinished;
    }
    if (IsStartLike(node) && node->tag == group->tag) {
      HandBack(lexer);
      return Step::kFinished;
    }
    if (IsEndOf(node, g_tags.table)) {
      HandBack(lexer);
      DiscardEmptyElement(lexer, group);
      return Step::kFinished;
    }
    if (AppendNonElementNode(group, node)) continue;
    if (DropsFormEnd(lexer, group, node)) continue;
    if (!node->tag && !IsText(node)) {
      DiscardToken(lexer, group, node, kDiscardingUnexpected);
      continue;
    }
    if (IsCellStart(node)) return BuildChild(frame, request, ImpliedRow(lexer, group), kIgnoreWhitespace, kLoop);
    if (Movable(node)) {
      if (html_node* moved = MoveBeforeTable(lexer, frame, node))
        return BuildChild(frame, request, moved, kIgnoreWhitespace, kAfterMoved);
      continue;
    }
    if (IsStartLike(node) && HasModel(node, kModelHead)) {
      if (html_node* moved = RelocateToHead(lexer, group, node))
        return BuildChild(frame, request, moved, kIgnoreWhitespace, kLoop);
      continue;
    }
    if (IsEndTag(node) && (node->tag == g_tags.tr || node->tag == g_tags.td || node->tag == g_tags.th)) {
      DiscardToken(lexer, group, node, kDiscardingUnexpected);
      continue;
    }
    if (EndsAncestor(node, group)) {
      HandBack(lexer);
      DiscardEmptyElement(lexer, group);
      return Step::kFinished;
    }
    if (HasModel(node, kModelRowGroup)) {
      if (IsStartLike(node)) HandBack(lexer);
      else DestroyNodeList(node);
      DiscardEmptyElement(lexer, group);
      return Step::kFinished;
    }
    if (IsStartOf(node, g_tags.tr)) {
      AppendChildNode(group, node);
      return BuildChild(frame, request, node, kIgnoreWhitespace, kLoop);
    }
    if (IsStartLike(node)) return BuildChild(frame, request, ImpliedRow(lexer, group), kIgnoreWhitespace, kLoop);
    DiscardToken(lexer, group, node, kDiscardingUnexpected);
  }
}

Step StepRow(html_lexer* lexer, build_frame& frame, build_request& request) {
  html_node* row = frame.element;
  if (frame.phase == kAfterMoved) {
    AfterMovedElement(lexer, frame);
  } else if (frame.phase == kAfterCell) {
    // Inline elements opened in a cell end with it.
    lexer->moved_content = frame.saved_value;
    while (lexer->stack_depth > lexer->stack_base) PopInlineStack(lexer, nullptr);
  }
  frame.phase = kLoop;
  for (;;) {
    html_node* node = ReadNextToken(lexer, kIgnoreWhitespace);
    if (!node) {
      EndOpenRow(lexer, row);
      return Step::kFinished;
    }
    if (ClosesElement(node, row)) {
      DestroyNodeList(node);
      row->closed = 1;
      AddCellToEmptyRow(lexer, row);
      return Step::kFinished;
    }
    if (IsStartOf(node, g_tags.tr)) {
      HandBack(lexer);
      AddCellToEmptyRow(lexer, row);
      return Step::kFinished;
    }
    if (AppendNonElementNode(row, node)) continue;
    if (DropsFormEnd(lexer, row, node)) continue;
    if (IsEndTag(node) && (node->tag == g_tags.td || node->tag == g_tags.th)) {
      DiscardToken(lexer, row, node, kDiscardingUnexpected);
      continue;
    }
    if (EndsAncestor(node, row)) {
      HandBack(lexer);
      EndOpenRow(lexer, row);
      return Step::kFinished;
    }
    if (!node->tag && !IsText(node)) {
      DiscardToken(lexer, row, node, kDiscardingUnexpected);
      continue;
    }
    if (IsElementToken(node) && HasModel(node, kModelRowGroup)) {
      HandBack(lexer);
      EndOpenRow(lexer, row);
      return Step::kFinished;
    }
    if (IsElementToken(node) && (node->tag == g_tags.table || HasModel(node, kModelTable))) {
      DiscardToken(lexer, row, node, kDiscardingUnexpected);
      continue;
    }
    if (IsEndTag(node)) {
      DiscardToken(lexer, row, node, kDiscardingUnexpected);
      continue;
    }
    if (IsStartOf(node, g_tags.form)) {
      html_node* cell = ImpliedFor(lexer, "td");
      ReportElementProblem(lexer, row, cell, kMissingStartTag);
      AppendChildNode(row, cell);
      frame.saved_value = lexer->moved_content;
      lexer->moved_content = 0;
      return BuildChild(frame, request, cell, kIgnoreWhitespace, kAfterCell);
    }
    if (Movable(node)) {
      if (html_node* moved = MoveBeforeTable(lexer, frame, node))
        return BuildChild(frame, request, moved, kIgnoreWhitespace, kAfterMoved);
      continue;
    }
    if (IsStartLike(node) && HasModel(node, kModelHead)) {
      if (html_node* moved = RelocateToHead(lexer, row, node))
        return BuildChild(frame, request, moved, kIgnoreWhitespace, kLoop);
      continue;
    }
    if (IsCellStart(node)) {
      AppendChildNode(row, node);
      frame.saved_value = lexer->moved_content;
      lexer->moved_content = 0;
      return BuildChild(frame, request, node, kIgnoreWhitespace, kAfterCell);
    }
    DiscardToken(lexer, row, node, kNotAllowedIn);
  }
}
