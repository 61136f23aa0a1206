// The block routine: div, blockquote, form, center, li, dd, td, th, object
// and the other elements whose content is blocks and text.
#include "html/parser/build_common.h"
#include "html/parser/memory.h"
#include "html/parser/options.h"
#include "html/parser/style_text.h"

namespace {

// Builds an element that holds blocks and text: StepBlock takes one token at a time and appends
// it, wraps it in an implied container, moves it to the head, drops it, or hands it back and ends
// the element. For each child it returns through BuildChild and is entered again at kLoop, so what
// must outlast a child lives in the frame: the white space mode, the flags and the saved stack
// base. A token handed back is read again by the implied container or by the routine outside.
enum : int32_t { kLoop = 1 };
constexpr int32_t kCheckStack = 1;
constexpr int32_t kRaisedBase = 2;

bool IsCell(const html_node* element) { return element->tag == g_tags.td || element->tag == g_tags.th; }

// Compares the build routine, not the tag, so a parent of whatever tag counts as long as
// BuildListContent builds it.
bool ParentBuiltAsList(const html_node* element) {
  const html_node* parent = element->parent;
  return parent && parent->tag && parent->tag->build == BuildListContent;
}

// Every way out: the stack base back, blanks trimmed, an empty element gone.
Step EndBlock(html_lexer* lexer, build_frame& frame, bool trim = true) {
  // The flag tells whether saved_base was filled at the start; without it the base is left alone.
  if (frame.flags & kRaisedBase) lexer->stack_base = frame.saved_base;
  if (trim) TrimEdgeBlanks(lexer, frame.element);
  DiscardEmptyElement(lexer, frame.element);
  return Step::kFinished;
}

// The token is already handed back when this returns: the caller must append the list and build
// it, and must not place the token itself.
html_node* ImpliedList(html_lexer* lexer) {
  html_node* list = ImpliedFor(lexer, "ul");
  AddClassName(list, "noindent");
  lexer->moved_content = 1;
  return list;
}

html_node* ImpliedMoved(html_lexer* lexer, const char* name) {
  html_node* container = ImpliedFor(lexer, name);
  lexer->moved_content = 1;
  return container;
}

// An inline element built as a block (iframe, map) opens its content with
// no copies of the inline elements open around it.
bool IsInlineBuiltAsBlock(const html_node* element) {
  return HasModel(element, kModelInline) && !HasModel(element, kModelBlock);
}

// An element that may stand in inline content (iframe, map, noscript,
// nolayer) stands inside the inline elements open around it, as an object
// does: neither its content nor what follows a block in it opens copies of
// them, which would nest them once more at every reading of the printed
// page.
bool StandsInsideInline(const html_node* element) { return HasModel(element, kModelInline); }

}  // namespace

Step StepBlock(html_lexer* lexer, build_frame& frame, build_request& request) {
  html_node* element = frame.element;
  if (frame.phase == kPhaseStart) {
    // A form inside a form is reported but still built where it stands.
    if (element->tag == g_tags.form && HasAncestorWithTag(element, g_tags.form))
      ReportElementProblem(lexer, element, nullptr, kShouldNotBeNested);
    if (HasModel(element, kModelObject) || StandsInsideInline(element)) {
      // The base rises before any replay is scheduled, so that inline elements opened outside this
      // one stay out of its content. EndBlock puts the old base back.
      frame.saved_base = lexer->stack_base;
      lexer->stack_base = lexer->stack_depth;
      frame.flags |= kRaisedBase;
    }
    const bool inline_element = IsInlineBuiltAsBlock(element);
    if (!HasModel(element, kModelMixed) && !inline_element) ScheduleInlineReplay(lexer, nullptr);
    frame.mode = kIgnoreWhitespace;
    // An inline element starts without the flag, so its first text reopens nothing; a block child
    // sets the flag later.
    if (!inline_element) frame.flags |= kCheckStack;
  }
  frame.phase = kLoop;
  for (;;) {
    html_node* node = ReadNextToken(lexer, frame.mode);
    if (!node) {
      if (!HasModel(element, kModelOptionalEnd)) ReportElementProblem(lexer, element, nullptr, kMissingEndTag);
      return EndBlock(lexer, frame);
    }
    if (ClosesElement(node, element)) {
      DestroyNodeList(node);
      element->closed = 1;
      return EndBlock(lexer, frame);
    }
    if (IsElementToken(node) &&
        (node->tag == g_tags.html || node->tag == g_tags.head || node->tag == g_tags.body)) {
      // A stray end tag of body or html goes without a report, and the element reads on as if it
      // were not there.
      if (IsStartLike(node)) ReportElementProblem(lexer, element, node, kDiscardingUnexpected);
      DestroyNodeList(node);
      continue;
    }
    if (PlacesOtherToken(lexer, element, node)) continue;
    if (IsEndTag(node)) {
      if (node->tag == g_tags.br) {
        // An end tag of br becomes a start tag and falls through to the inline handling below.
        FreeNodeAttributes(node);
        node->type = StartTag;
      } else if (node->tag == g_tags.p) {
        AppendTwoBreaks(lexer, element, node);
        continue;
      } else if (EndsAncestor(node, element)) {
        // In a div holding an open blockquote, the end tag of div ends the blockquote here, is
        // handed back, and then closes the div when that reads it.
        if (!HasModel(element, kModelOptionalEnd)) ReportElementProblem(lexer, element, node, kMissingEndTagBefore);
        HandBack(lexer);
        return EndBlock(lexer, frame);
      } else if (lexer->outside_table && HasModel(node, kModelTableParts)) {
        HandBack(lexer);
        return EndBlock(lexer, frame);
      } else {
        // The stray end tag still takes its entry off the inline stack, so that a later replay
        // does not reopen that element.
        if (HasModel(node, kModelInline)) PopInlineStack(lexer, node);
        DiscardToken(lexer, element, node, kDiscardingUnexpected);
        continue;
      }
    }
    if (IsText(node)) {
      if (g_parser_options.enclose_block_text && !IsSingleSpace(lexer, node)) {
        // ImpliedFor hands the text back, so the p reads it as its own first token.
        html_node* p = ImpliedFor(lexer, "p");
        AppendChildNode(element, p);
        return BuildChild(frame, request, p, kMixedContent, kLoop);
      }
      if ((frame.flags & kCheckStack) && !HasModel(element, kModelMixed)) {
        // Cleared before the replay: the text comes round again behind the copies and must then be
        // appended, not scheduled once more. A result above 0 means it is waiting there, so it
        // must not be used here.
        frame.flags &= ~kCheckStack;
        if (ScheduleInlineReplay(lexer, node) > 0) continue;
      }
      frame.flags &= ~kCheckStack;
      if (frame.mode == kMixedContent && !FoldsBlankAfterText(lexer, element, node)) {
        DestroyNodeList(node);
        continue;
      }
      AppendChildNode(element, node);
      frame.mode = kMixedContent;
      // Reached only for text that is kept; a blank dropped above leaves the versions as they
      // were.
      lexer->versions &= ~kVersionHtml40Strict;
      continue;
    }
    if (node->tag == g_tags.param || node->tag == g_tags.area) {
      if (BlockKeepsParamOrArea(element, node)) AppendChildNode(element, node);
      else DiscardToken(lexer, element, node, kDiscardingUnexpected);
      continue;
    }
    if (!HasModel(node, kModelInline)) {
      if (IsCell(element)) {
        if (HasModel(node, kModelHead) && !HasModel(node, kModelBlock)) {
          // A moved element still needs its content read, so this frame builds it although it is
          // no child of the element. Null means there is nothing to build, and reading goes on.
          if (html_node* moved = RelocateToHead(lexer, element, node))
            return BuildChild(frame, request, moved, kIgnoreWhitespace, kLoop);
          continue;
        }
        html_node* container = nullptr;
        // A cell wraps stray list items without looking at its parent, while other elements first
        // check whether a list outside is waiting for the item.
        if (HasModel(node, kModelList)) container = ImpliedList(lexer);
        else if (HasModel(node, kModelDefList)) container = ImpliedMoved(lexer, "dl");
        if (container) {
          AppendChildNode(element, container);
          return BuildChild(frame, request, container, kIgnoreWhitespace, kLoop);
        }
        if (!HasModel(node, kModelBlock)) {
          // What is left has neither a container nor a place in a cell, so the cell ends without a
          // report and the token goes to the routine outside.
          HandBack(lexer);
          return EndBlock(lexer, frame);
        }
      } else if (!HasModel(node, kModelBlock)) {
        if (!HasModel(element, kModelOptionalEnd) && !element->implied)
          ReportElementProblem(lexer, element, node, kMissingEndTagBefore);
        if (HasModel(node, kModelHead)) {
          if (html_node* moved = RelocateToHead(lexer, element, node))
            return BuildChild(frame, request, moved, kIgnoreWhitespace, kLoop);
          continue;
        }
        html_node* container = nullptr;
        if (HasModel(node, kModelList)) {
          // In a ul with two li and no end tags, the second li arrives while the first is open. It
          // ends the first and goes back to the ul; otherwise it would land in a new ul nested
          // inside the first li.
          if (ParentBuiltAsList(element)) {
            HandBack(lexer);
            return EndBlock(lexer, frame);
          }
          container = ImpliedList(lexer);
        } else if (HasModel(node, kModelDefList)) {
          // The same for a dl: a dt after an open dd ends the dd, while a dt in a div gets an
          // implied dl.
          if (element->parent && element->parent->tag == g_tags.dl) {
            HandBack(lexer);
            return EndBlock(lexer, frame);
          }
          container = ImpliedMoved(lexer, "dl");
        } else if (HasModel(node, kModelTableParts)) {
          container = ImpliedMoved(lexer, "table");
        }
        if (!container) {
          HandBack(lexer);
          return EndBlock(lexer, frame);
        }
        AppendChildNode(element, container);
        return BuildChild(frame, request, container, kIgnoreWhitespace, kLoop);
      } else if (lexer->moved_content) {
        // A block met while moved_content is set ends this element instead of nesting in it.
        // ImpliedList and ImpliedMoved set the flag, and StepBody clears it before it places its
        // next element.
        ReportElementProblem(lexer, element, node, kMissingEndTagBefore);
        HandBack(lexer);
        return EndBlock(lexer, frame);
      }
    }
    if (HasModel(node, kModelInline)) {
      if ((frame.flags & kCheckStack) && !node->implied) {
        frame.flags &= ~kCheckStack;
        // As with text, a result above 0 leaves the node waiting behind the copies. An implied
        // node skips this and leaves the flag set for the next one that is not.
        if (!HasModel(node, kModelMixed) && ScheduleInlineReplay(lexer, node) > 0) continue;
      }
      // A dropped anchor (a start tag without attributes) leaves the white
      // space after it as it found it; a self-closed one stays, and the
      // content reads on after it as after any inline element.
      if (!IsBareAnchor(node) || node->type == SelfClosingTag) frame.mode = kMixedContent;
    } else {
      // Content after a block child reopens the inline elements first, and the blanks right after
      // the block are skipped.
      frame.flags |= kCheckStack;
      frame.mode = kIgnoreWhitespace;
    }
    // Done before the br is appended, while a blank in front of it is still at the element's edge.
    if (node->tag == g_tags.br) TrimEdgeBlanks(lexer, element, true);
    if (node->implied) ReportElementProblem(lexer, element, node, kInsertingImplicit);
    AppendChildNode(element, node);
    return BuildChild(frame, request, node, kIgnoreWhitespace, kLoop);
  }
}
