// The list, definition list and preformatted routines.
#include "html/parser/attributes.h"
#include "html/parser/build_common.h"
#include "html/parser/memory.h"
#include "html/parser/options.h"
#include "html/parser/strings.h"
#include "html/parser/style_text.h"

namespace {

// Values of frame.phase, which tell a routine where to resume once a child is built. kLoop reads
// on in the same element; the other two mean that the frame's element must first be exchanged for
// the one kept in frame.held.
enum : int32_t { kLoop = 1, kAfterCenter, kAfterMovedBlock };
// Set in frame.flags when lexer->line_end_skipped names this pre: the line end after its start tag
// is gone already, so a newline that opens its text is content and stays.
constexpr int32_t kLineEndSkipped = 1;
// The pre goes on after a block moved out of it: its content opens copies
// of the inline elements left open, as the content after a block does.
constexpr int32_t kReopenAfterBlock = 2;

// dir and menu become ul when their list ends.
void RetagObsoleteList(html_lexer* lexer, html_node* list) {
  if (HasModel(list, kModelObsolete)) ReplaceNodeTag(lexer, list, g_tags.ul);
}

// The tag is replaced before DiscardEmptyElement runs, as an empty list may be gone after it.
Step EndList(html_lexer* lexer, html_node* list) {
  RetagObsoleteList(lexer, list);
  DiscardEmptyElement(lexer, list);
  return Step::kFinished;
}

// What an implied li could not hold (it would hand the token straight back).
bool NoPlaceInListItem(const html_node* node) {
  return IsStartLike(node) &&
         !HasModel(node, kModelBlock | kModelInline | kModelList | kModelDefList | kModelTableParts | kModelHead);
}

}  // namespace

Step StepList(html_lexer* lexer, build_frame& frame, build_request& request) {
  html_node* list = frame.element;
  // This is done on entry alone: the routine comes back here after each child with kLoop, and must
  // not cancel again what was scheduled meanwhile.
  if (frame.phase == kPhaseStart) CancelInlineReplay(lexer);
  frame.phase = kLoop;
  for (;;) {
    html_node* node = ReadNextToken(lexer, kIgnoreWhitespace);
    if (!node) {
      ReportElementProblem(lexer, list, nullptr, kMissingEndTag);
      return EndList(lexer, list);
    }
    if (ClosesElement(node, list)) {
      DestroyNodeList(node);
      list->closed = 1;
      return EndList(lexer, list);
    }
    // When either call answers true the node has been dealt with, so the loop reads on without
    // touching it.
    if (DropsFormEnd(lexer, list, node) || PlacesOtherToken(lexer, list, node)) continue;
    if (IsStartOf(node, g_tags.li)) {
      AppendChildNode(list, node);
      return BuildChild(frame, request, node, kIgnoreWhitespace, kLoop);
    }
    // A list directly in a list goes into the item before it, if that item has content: in ul, li
    // "a", /li, ul, the inner ul becomes a child of the li that holds "a". With no such item the
    // rules below decide, which can open an implied li for it.
    if (IsStartLike(node) && (node->tag == g_tags.ul || node->tag == g_tags.ol)) {
      html_node* last = list->last_child;
      if (last && last->tag == g_tags.li && last->first_child) {
        AppendChildNode(last, node);
        return BuildChild(frame, request, node, kIgnoreWhitespace, kLoop);
      }
    }
    if (IsEndTag(node)) {
      // This stands before the EndsAncestor test, so an inline end tag does not end the list even
      // when its element is open around it: at b, ul, /b the list goes on. The stack entry is
      // still popped, so that the b is not opened again in later content.
      if (HasModel(node, kModelInline)) {
        PopInlineStack(lexer, node);
        DiscardToken(lexer, list, node, kDiscardingUnexpected);
        continue;
      }
      if (EndsAncestor(node, list)) {
        ReportElementProblem(lexer, list, node, kMissingEndTagBefore);
        HandBack(lexer);
        return EndList(lexer, list);
      }
      DiscardToken(lexer, list, node, kDiscardingUnexpected);
      continue;
    }
    // This has to come before the implied li is made. The li would return such a token unread, the
    // list would open another li for it, and the two would go on without end.
    if (NoPlaceInListItem(node)) {
      DiscardToken(lexer, list, node, kDiscardingUnexpected);
      continue;
    }
    HandBack(lexer);
    // While moved_content is set (StepPreformatted sets it for a block moved out of a pre), a
    // block start ends the list instead of getting an item, so that the pre can take the block and
    // move it out as well.
    if (HasModel(node, kModelBlock) && lexer->moved_content) {
      ReportElementProblem(lexer, list, node, kMissingEndTagBefore);
      return EndList(lexer, list);
    }
    html_node* item = NewImpliedElement(lexer, "li");
    // The source had no item here, so the implied one shows no bullet or number.
    AddNodeAttribute(item, "style", "list-style: none");
    ReportElementProblem(lexer, list, item, kMissingStartTag);
    AppendChildNode(list, item);
    return BuildChild(frame, request, item, kIgnoreWhitespace, kLoop);
  }
}

Step StepDefinitionList(html_lexer* lexer, build_frame& frame, build_request& request) {
  if (frame.phase == kPhaseStart) CancelInlineReplay(lexer);
  // The list that stood before the center may have been freed (it is when it was empty), so
  // frame.element is exchanged before anything reads it.
  if (frame.phase == kAfterCenter) frame.element = frame.held;
  frame.phase = kLoop;
  html_node* list = frame.element;
  for (;;) {
    html_node* node = ReadNextToken(lexer, kIgnoreWhitespace);
    if (!node) {
      ReportElementProblem(lexer, list, nullptr, kMissingEndTag);
      DiscardEmptyElement(lexer, list);
      return Step::kFinished;
    }
    if (ClosesElement(node, list)) {
      DestroyNodeList(node);
      list->closed = 1;
      DiscardEmptyElement(lexer, list);
      return Step::kFinished;
    }
    if (DropsFormEnd(lexer, list, node) || PlacesOtherToken(lexer, list, node)) continue;
    // Bare text becomes a term, while other inline content gets a dd further down: dl, "x" gives a
    // dt, but dl, b gives a dd. ImpliedFor is called without a HandBack, unlike NewImpliedElement
    // below, which follows one.
    if (IsText(node)) {
      html_node* term = ImpliedFor(lexer, "dt");
      ReportElementProblem(lexer, list, term, kMissingStartTag);
      AppendChildNode(list, term);
      return BuildChild(frame, request, term, kIgnoreWhitespace, kLoop);
    }
    if (EndsAncestor(node, list)) {
      ReportElementProblem(lexer, list, node, kMissingEndTagBefore);
      HandBack(lexer);
      DiscardEmptyElement(lexer, list);
      return Step::kFinished;
    }
    if (IsStartOf(node, g_tags.center)) {
      // A dl with a dt before the center becomes dl, center, dl. An empty dl is replaced by the
      // center, which must be linked first, because the list marks the place.
      if (list->first_child) {
        LinkNodeAfter(list, node);
      } else {
        LinkNodeBefore(list, node);
        RemoveAndFreeNode(list);
      }
      // The rest of the list goes into a new dl after the center.
      html_node* rest = NewImpliedElement(lexer, "dl");
      LinkNodeAfter(node, rest);
      // The new dl waits here while the center is built. If nothing follows for it, it ends empty
      // and goes to DiscardEmptyElement like any other list.
      frame.held = rest;
      return BuildChild(frame, request, node, kIgnoreWhitespace, kAfterCenter);
    }
    if (IsElementToken(node) && (node->tag == g_tags.dt || node->tag == g_tags.dd)) {
      if (IsEndTag(node)) {
        DiscardToken(lexer, list, node, kDiscardingUnexpected);
        continue;
      }
      AppendChildNode(list, node);
      return BuildChild(frame, request, node, kIgnoreWhitespace, kLoop);
    }
    HandBack(lexer);
    if (HasModel(node, kModelInline) || (HasModel(node, kModelBlock) && !lexer->moved_content)) {
      html_node* description = NewImpliedElement(lexer, "dd");
      ReportElementProblem(lexer, list, description, kMissingStartTag);
      AppendChildNode(list, description);
      return BuildChild(frame, request, description, kIgnoreWhitespace, kLoop);
    }
    // A block that comes this far was refused because of moved_content, not because a dl cannot
    // take it, so it is not reported.
    if (!HasModel(node, kModelBlock)) ReportElementProblem(lexer, list, node, kNotAllowedIn);
    DiscardEmptyElement(lexer, list);
    return Step::kFinished;
  }
}

namespace {

// xmp and plaintext hold text only: markup inside them is their text, up
// to their own end tag (a plaintext too, so that a printed page reads back
// the same). They become a pre as listing does.
bool HoldsTextOnly(const html_node* element) {
  return element->tag && (HtmlStrCmp(element->tag->name, "xmp") == 0 || HtmlStrCmp(element->tag->name, "plaintext") == 0);
}

// The text is read while the element still has its own tag, since its own end tag ends it; only
// then does it become a pre. A first newline is dropped unless the lexer skipped one already:
// "\nab" leaves "ab", and "\n" alone leaves no text node.
Step ReadTextOnlyPre(html_lexer* lexer, html_node* pre, bool line_end_skipped) {
  bool closed = false;
  html_node* text = ReadEscapableElementText(lexer, pre, kPreformatted, &closed);
  ReplaceNodeTag(lexer, pre, g_tags.pre);
  if (text && !line_end_skipped && lexer->text[text->start] == '\n') ++text->start;
  if (text && text->end > text->start) AppendChildNode(pre, text);
  else if (text) DestroyNodeList(text);
  if (pre->last_child) DropTrailingBlank(lexer, pre, pre->last_child, false);
  pre->closed = closed ? 1 : 0;
  DiscardEmptyElement(lexer, pre);
  return Step::kFinished;
}

}  // namespace

// frame.held: the pre that goes on after a block moved out of the pre.
Step StepPreformatted(html_lexer* lexer, build_frame& frame, build_request& request) {
  if (frame.phase == kPhaseStart) {
    html_node* pre = frame.element;
    if (HoldsTextOnly(pre)) return ReadTextOnlyPre(lexer, pre, lexer->line_end_skipped == pre);
    if (HasModel(pre, kModelObsolete)) ReplaceNodeTag(lexer, pre, g_tags.pre);
    ScheduleInlineReplay(lexer, nullptr);
    if (lexer->line_end_skipped == pre) frame.flags |= kLineEndSkipped;
  } else if (frame.phase == kAfterMovedBlock) {
    // The block is built, so lists read from here on take blocks again. The pre before it is
    // discarded, if empty, only now that frame.element has moved on to the pre after it.
    lexer->moved_content = 0;
    html_node* before = frame.element;
    frame.element = frame.held;
    // Assigned, not added: kLineEndSkipped belonged to the first pre. The new pre drops a newline
    // at its start, as a reader of its printed start tag would.
    frame.flags = kReopenAfterBlock;
    DiscardEmptyElement(lexer, before);
  }
  frame.mode = kPreformatted;
  frame.phase = kLoop;
  html_node* pre = frame.element;
  for (;;) {
    html_node* node = ReadNextToken(lexer, kPreformatted);
    if (!node) {
      ReportElementProblem(lexer, pre, nullptr, kMissingEndTag);
      DiscardEmptyElement(lexer, pre);
      return Step::kFinished;
    }
    if (ClosesElement(node, pre)) {
      // Every blank of preformatted text is content: the end tag keeps the
      // last ones, as the end of the input does.
      DestroyNodeList(node);
      pre->closed = 1;
      DiscardEmptyElement(lexer, pre);
      return Step::kFinished;
    }
    if (IsElementToken(node) && node->tag == g_tags.html) {
      if (IsStartLike(node)) ReportElementProblem(lexer, pre, node, kDiscardingUnexpected);
      DestroyNodeList(node);
      continue;
    }
    if (PlacesOtherToken(lexer, pre, node)) continue;
    if (IsText(node)) {
      // Only the first content of a pre loses a newline: "\nab" becomes "ab". A text left empty is
      // dropped before ReopensInlineBefore, so that it opens no inline copies for nothing.
      if (!pre->first_child) {
        if (!(frame.flags & kLineEndSkipped) && node->end > node->start && lexer->text[node->start] == '\n')
          ++node->start;
        if (node->end <= node->start) {
          DestroyNodeList(node);
          continue;
        }
      }
      if (ReopensInlineBefore(lexer, frame, kReopenAfterBlock, node)) continue;
      AppendChildNode(pre, node);
      continue;
    }
    // A p start becomes a single br: "a", p, "b" gives "a", br, "b". The problem is reported
    // before the retagging, while the node is still a p, and its attributes are freed, as they
    // belong to the p.
    if (node->tag == g_tags.p) {
      if (!IsStartLike(node)) {
        DiscardToken(lexer, pre, node, kDiscardingUnexpected);
        continue;
      }
      if (ReopensInlineBefore(lexer, frame, kReopenAfterBlock, node)) continue;
      ReportElementProblem(lexer, pre, node, kUsingBreakInstead);
      DropTrailingBlank(lexer, pre, pre->last_child, false);
      RetagAsBreak(node);
      FreeNodeAttributes(node);
      AppendChildNode(pre, node);
      continue;
    }
    if (IsStartLike(node) && HasModel(node, kModelHead) && !HasModel(node, kModelBlock)) {
      if (html_node* moved = RelocateToHead(lexer, pre, node))
        return BuildChild(frame, request, moved, kIgnoreWhitespace, kLoop);
      continue;
    }
    if (EndsAncestor(node, pre)) {
      ReportElementProblem(lexer, pre, node, kMissingEndTagBefore);
      HandBack(lexer);
      DiscardEmptyElement(lexer, pre);
      return Step::kFinished;
    }
    // The pre is split around the block: "a", div, "b" gives a pre with "a", the div, and a pre
    // with "b". A part that needs a parent gets an implied one, so a li goes out inside a ul and a
    // dt inside a dl.
    if (node->type == StartTag && !HasModel(node, kModelInline)) {
      html_node* block = nullptr;
      if (HasModel(node, kModelList)) {
        block = ImpliedFor(lexer, "ul");
        AddClassName(block, "noindent");
      } else if (HasModel(node, kModelDefList)) {
        block = ImpliedFor(lexer, "dl");
      } else if (HasModel(node, kModelTableParts)) {
        block = ImpliedFor(lexer, "table");
      } else if (HasModel(node, kModelBlock)) {
        block = node;
      }
      // A param or an area goes out only where the element around the pre
      // keeps it: kept elsewhere, a reading of the printed page drops it.
      if (!block || DropsParamOrArea(pre->parent, block)) {
        DiscardToken(lexer, pre, node, kDiscardingUnexpected);
        continue;
      }
      ReportElementProblem(lexer, pre, node, kMissingEndTagBefore);
      // Set before the block is built and cleared at kAfterMovedBlock, so lists inside the block
      // see it.
      lexer->moved_content = 1;
      LinkNodeAfter(pre, block);
      html_node* rest = NewImpliedElement(lexer, "pre");
      LinkNodeAfter(block, rest);
      frame.held = rest;
      return BuildChild(frame, request, block, kIgnoreWhitespace, kAfterMovedBlock);
    }
    if (IsStartLike(node) && HasModel(node, kModelInline)) {
      // Implied nodes are themselves copies being reopened, so they are not held up for another
      // reopening.
      if (!node->implied && ReopensInlineBefore(lexer, frame, kReopenAfterBlock, node)) continue;
      if (node->tag == g_tags.br) DropTrailingBlank(lexer, pre, pre->last_child, true);
      if (node->implied) ReportElementProblem(lexer, pre, node, kInsertingImplicit);
      AppendChildNode(pre, node);
      return BuildChild(frame, request, node, kPreformatted, kLoop);
    }
    // What is left includes end tags that match no open element, and self-closed tags of elements
    // that are not inline, as the split above takes plain start tags only.
    DiscardToken(lexer, pre, node, kDiscardingUnexpected);
  }
}
