// The inline routine: p, headings, dt, caption, a, the phrase and font
// elements, span and the other elements whose content is text.
#include "html/parser/attributes.h"
#include "html/parser/build_common.h"
#include "html/parser/memory.h"
#include "html/parser/options.h"

namespace {

enum : int32_t { kLoop = 1 };
// frame.flags: the element's start put an entry of its own on the inline
// stack (one of its kind open around it puts none); a block put beside the
// element (a heading or dt split at it) ended the inline elements open in
// it, which the content after the block opens copies of, as a block's
// content does.
constexpr int32_t kOwnStackEntry = 1;
constexpr int32_t kReopenAfterBlock = 2;

bool IsPreformatted(const build_frame& frame) { return frame.mode == kPreformatted; }

// A heading split at a div or center goes on inside it (see SplitAround);
// when the heading then ends empty and goes, the div or center it alone
// stood in goes too, up to the parent the heading had at its start
// (frame.held).
void DiscardEmptyWrappers(html_lexer* lexer, const build_frame& frame, html_node* parent) {
  while (parent && parent != frame.held && !parent->first_child && IsDroppableEmptyElement(lexer, parent)) {
    html_node* above = parent->parent;
    DiscardEmptyElement(lexer, parent);
    parent = above;
  }
}

Step EndInline(html_lexer* lexer, build_frame& frame, bool trim = true) {
  html_node* element = frame.element;
  DestroyNodeList(frame.held_other);  // an entry set aside (PushOwnEntry) that stays out
  frame.held_other = nullptr;
  if (trim && !IsPreformatted(frame)) TrimEdgeBlanks(lexer, element);
  const bool heading_goes =
      HasModel(element, kModelHeading) && !element->first_child && IsDroppableEmptyElement(lexer, element);
  html_node* parent = element->parent;
  DiscardEmptyElement(lexer, element);
  if (heading_goes) DiscardEmptyWrappers(lexer, frame, parent);
  return Step::kFinished;
}

// Splits a heading (or dt) at a node that may not stand in it: the node
// follows the element, and a copy of the element continues after it (or
// inside it, for a center or div), unless the element is still empty.
// An element that held only blanks is empty once they are trimmed: it goes
// as an empty one would, so that its printed end reads back the same.
void SplitAround(html_lexer* lexer, build_frame& frame, html_node* node, bool copy_inside) {
  html_node* element = frame.element;
  LinkNodeAfter(element, node);
  if (!IsPreformatted(frame)) TrimEdgeBlanks(lexer, element);
  html_node* copy = DuplicateElementNode(lexer, element);
  copy->parent = nullptr;
  if (copy_inside) AppendChildNode(node, copy);
  else LinkNodeAfter(node, copy);
  frame.element = copy;
  if (!element->first_child) DiscardEmptyElement(lexer, element);
}

// Answers true when the heading rules took the node (the routine goes on),
// false otherwise; *ended when the heading ends.
bool HeadingRules(html_lexer* lexer, build_frame& frame, html_node* node, bool* ended) {
  html_node* element = frame.element;
  *ended = false;
  if (HasModel(node, kModelHeading) && IsElementToken(node)) {
    if (node->tag != element->tag) {
      ReportElementProblem(lexer, element, node, kMissingEndTagBefore);
      HandBack(lexer);
      *ended = true;
      return true;
    }
    if (node->type == StartTag) {
      ReportElementProblem(lexer, element, node, kCoerceToEndTag);
      DestroyNodeList(node);
      *ended = true;
      return true;
    }
    return false;
  }
  const bool center_or_div = node->tag == g_tags.center || node->tag == g_tags.div;
  if (!center_or_div && node->tag != g_tags.hr) return false;
  if (node->type != StartTag && !(node->type == SelfClosingTag)) {
    DiscardToken(lexer, element, node, kDiscardingUnexpected);
    return true;
  }
  ReportElementProblem(lexer, element, node, kNotAllowedIn);
  frame.flags |= kReopenAfterBlock;
  if (!element->first_child) {
    if (center_or_div) WrapNodeInElement(element, node);
    else LinkNodeBefore(element, node);
    return true;
  }
  SplitAround(lexer, frame, node, center_or_div);
  return true;
}

// An hr in a dt goes into an implied dd beside it.
bool DefinitionTermRule(html_lexer* lexer, build_frame& frame, html_node* node) {
  html_node* element = frame.element;
  if (element->tag != g_tags.dt || node->tag != g_tags.hr) return false;
  if (!IsStartLike(node)) {
    DiscardToken(lexer, element, node, kDiscardingUnexpected);
    return true;
  }
  ReportElementProblem(lexer, element, node, kNotAllowedIn);
  frame.flags |= kReopenAfterBlock;
  html_node* dd = NewImpliedElement(lexer, "dd");
  if (!element->first_child) {
    LinkNodeBefore(element, dd);
    AppendChildNode(dd, node);
    return true;
  }
  SplitAround(lexer, frame, dd, false);
  AppendChildNode(dd, node);
  return true;
}

// An entry of the element's kind is on the stack, and no element of its
// kind is open around the element: an element ended at another's end tag
// left that entry for reopening. Each font keeps an entry of its own.
bool StandsBesideLeftEntry(const html_lexer* lexer, const html_node* element) {
  return element->tag != g_tags.font && IsOnInlineStack(lexer, element) && !HasAncestorWithTag(element, element->tag);
}

// Such an entry (StandsBesideLeftEntry) is one the printed page does not
// hold: it ends the element that left it where it ended, and a reader of it
// meets this one with an entry of its own on top of the stack. The entry
// left is set aside (in the frame: `held_other`, and where it stood:
// `saved_value`), and this element's takes its place on top, so that an end
// tag pops here what it pops there. An element that goes as it ends is not
// in the printed page: the entry set aside goes back (EndAtEndTag).
void PushOwnEntry(html_lexer* lexer, build_frame& frame) {
  const html_node* element = frame.element;
  if (!element->implied && StandsBesideLeftEntry(lexer, element)) {
    uint32_t index = 0;
    frame.held_other = SetAsideTopmostInlineEntry(lexer, element->tag, &index);
    frame.saved_value = int32_t(index);
  }
  const uint32_t depth = lexer->stack_depth;
  PushInlineStack(lexer, frame.element);
  if (lexer->stack_depth > depth) frame.flags |= kOwnStackEntry;
}

// An implied copy stands for an entry of its kind that an element left:
// a reader of the printed page meets it as an element of its own, whose
// entry goes on top of the stack when no element of its kind is open
// around it, and a font's always. So does this reading's entry, so that an
// end tag pops here what it pops there. Of nested fonts each has an entry:
// the one the copy was made from goes up, not the topmost font's.
void RaiseEntryOfCopy(html_lexer* lexer, const html_node* element) {
  if (!element->implied) return;
  if (element->tag == g_tags.font) return RaiseEntryOfReplayedCopy(lexer, element);
  // On top already, it stays: the look for an element around it is spared.
  if (InlineEntryOnTop(lexer, element) || !StandsBesideLeftEntry(lexer, element)) return;
  RaiseTopmostInlineEntry(lexer, element->tag);
}

bool IsNestedEmphasis(const html_lexer* lexer, const html_node* element, const html_node* node) {
  if (node->type != StartTag || node->tag != element->tag || node->implied) return false;
  if (!HasModel(node, kModelInline)) return false;
  if (node->tag == g_tags.a || node->tag == g_tags.font || node->tag == g_tags.big || node->tag == g_tags.small)
    return false;
  return IsOnInlineStack(lexer, node);
}

// Whether the element holds content before a start tag of its own kind,
// which then stands for its end tag. A blank alone is none: the printer
// writes a blank there that a reader moves out in front of the element.
bool HoldsContent(const html_lexer* lexer, const html_node* element) {
  const html_node* first = element->first_child;
  return first && !(first == element->last_child && IsText(first) && IsSingleSpace(lexer, first));
}

html_node* EnclosingBody(html_node* element) {
  while (element && element->tag != g_tags.body) element = element->parent;
  return element;
}

bool FollowsBreak(const html_node* element) {
  return element->last_child && element->last_child->tag == g_tags.br;
}

// The element ends at the end tag `end` (its own, or another inline
// element's that stands for it when `coerced`), which pops the top of the
// inline stack, whoever put it there. An element that goes as it ends
// (empty), or that the clean-up unwraps (a b or i inside one of its own
// kind), has no end tag in the printed page: when it put no entry of its
// own, the entry it would pop stays, as for a reader of the printed page.
Step EndAtEndTag(html_lexer* lexer, build_frame& frame, html_node* end, bool coerced) {
  html_node* element = frame.element;
  if (!IsPreformatted(frame)) TrimEdgeBlanks(lexer, element);
  const bool goes = (!element->first_child && IsDroppableEmptyElement(lexer, element)) ||
                    IsEmphasisInItsOwnKind(element, element->parent);
  if (!goes || (frame.flags & kOwnStackEntry)) PopInlineStack(lexer, end);
  if (goes && frame.held_other) {
    PutBackInlineEntry(lexer, frame.held_other, uint32_t(frame.saved_value));
    frame.held_other = nullptr;
  }
  if (coerced) DiscardToken(lexer, element, end, kCoerceToEndTag);
  else DestroyNodeList(end);
  return EndInline(lexer, frame, false);
}

}  // namespace

Step StepInline(html_lexer* lexer, build_frame& frame, build_request& request) {
  if (frame.phase == kPhaseStart) {
    html_node* element = frame.element;
    frame.held = element->parent;
    RaiseEntryOfCopy(lexer, element);
    if (IsBareAnchor(element)) {
      ReportElementProblem(lexer, element->parent, element, kDiscardingUnexpected);
      RemoveAndFreeNode(element);
      return Step::kFinished;
    }
    // An element that may hold blocks or inline content (ins, del) stands
    // inside the inline elements open around it, as it does in a block's
    // content: copies of them inside it would nest them once more at every
    // reading.
    const bool block_like = HasModel(element, kModelBlock) && !HasModel(element, kModelMixed);
    // A b or i inside one of its own kind, which the clean-up unwraps, has
    // no start tag in the printed page and puts no entry. Its kind's entry
    // may be gone already (an end tag inside the outer one popped it): an
    // entry put here would keep an element of its kind inside it from
    // putting its own, where a reader of the page puts one, and later end
    // tags would pop other entries than that reader's.
    const bool unwrapped = IsEmphasisInItsOwnKind(element, element->parent);
    if (block_like || element->tag == g_tags.dt) ScheduleInlineReplay(lexer, nullptr);
    else if (element->tag != g_tags.a && element->tag != g_tags.span && !unwrapped) PushOwnEntry(lexer, frame);
    if (element->tag == g_tags.nobr) lexer->advice_bits |= kAdviceNobr;
    if (element->tag == g_tags.font) lexer->advice_bits |= kAdviceFont;
    if (frame.mode != kPreformatted) frame.mode = kMixedContent;
  }
  frame.phase = kLoop;
  for (;;) {
    html_node* element = frame.element;
    html_node* node = ReadNextToken(lexer, frame.mode);
    if (!node) {
      if (!HasModel(element, kModelOptionalEnd)) ReportElementProblem(lexer, element, nullptr, kMissingEndTag);
      return EndInline(lexer, frame);  // the input ends it as the printed end tag will
    }
    if (ClosesElement(node, element)) {
      element->closed = 1;
      // In preformatted text every blank is content: none is moved. An
      // end tag trims once more than an implied end.
      if (!IsPreformatted(frame)) TrimEdgeBlanks(lexer, element);
      if (element->tag != g_tags.a) return EndAtEndTag(lexer, frame, node, false);
      DestroyNodeList(node);
      return EndInline(lexer, frame);
    }
    if (IsNestedEmphasis(lexer, element, node)) {
      // Server code alone among its attributes gives it none that a reader
      // of the printed page meets.
      if (HoldsContent(lexer, element) && !HasNamedAttribute(node)) {
        ReportElementProblem(lexer, element, node, kMissingSlashInEndTag);
        node->type = CloseTag;
        HandBack(lexer);
        continue;
      }
      ReportElementProblem(lexer, element, node, kNestedEmphasis);
    }
    // Self-closed inside one of its own kind, it is as empty as one that
    // ends empty, and goes as that one does.
    if (node->type == SelfClosingTag && IsEmphasisInItsOwnKind(node, element)) {
      ReportElementProblem(lexer, node, nullptr, kTrimEmptyElement);
      DestroyNodeList(node);
      continue;
    }
    if (IsText(node)) {
      const bool empty = node->end <= node->start;
      if (empty || (IsSingleSpace(lexer, node) && FollowsBreak(element) && lexer->after_blank)) {
        DestroyNodeList(node);
        continue;
      }
      if (ReopensInlineBefore(lexer, frame, kReopenAfterBlock, node)) continue;
      AppendChildNode(element, node);
      continue;
    }
    if (IsElementToken(node) && node->tag == g_tags.html) {
      if (IsEndTag(node)) {
        HandBack(lexer);
        return EndInline(lexer, frame);
      }
      DiscardToken(lexer, element, node, kDiscardingUnexpected);
      continue;
    }
    // A body start tag ends no inline element: the body drops it where it
    // stands, as where the body reads one itself.
    if (IsStartOf(node, g_tags.body)) {
      ReportElementProblem(lexer, element, node, kNotAllowedIn);
      DropDocumentTag(EnclosingBody(element), node);
      continue;
    }
    if (PlacesOtherToken(lexer, element, node)) continue;
    if (IsStartOf(node, g_tags.p) &&
        (IsPreformatted(frame) || element->tag == g_tags.dt || HasAncestorWithTag(element, g_tags.dt))) {
      if (ReopensInlineBefore(lexer, frame, kReopenAfterBlock, node)) continue;
      RetagAsBreak(node);
      TrimEdgeBlanks(lexer, element, true);
      AppendChildNode(element, node);
      continue;
    }
    if (IsEndTag(node)) {
      if (node->tag == g_tags.br) {
        FreeNodeAttributes(node);
        node->type = StartTag;
      } else if (node->tag == g_tags.p && !HasAncestorWithTag(element, g_tags.p) && element->tag != g_tags.p) {
        TrimEdgeBlanks(lexer, element, true);
        AppendTwoBreaks(lexer, element, node);
        continue;
      } else if (HasModel(node, kModelInline) && !HasModel(node, kModelObject) && HasModel(element, kModelInline)) {
        if (element->tag != g_tags.a && node->tag != g_tags.a) return EndAtEndTag(lexer, frame, node, true);
        PopInlineStack(lexer, node);
        if (element->tag == g_tags.a) {
          DiscardToken(lexer, element, node, kDiscardingUnexpected);
          continue;
        }
        ReportElementProblem(lexer, element, node, kMissingEndTagBefore);
        HandBack(lexer);
        return EndInline(lexer, frame);
      } else if (lexer->outside_table && HasModel(node, kModelTableParts)) {
        HandBack(lexer);
        return EndInline(lexer, frame);
      }
    }
    if (HasModel(element, kModelHeading)) {
      bool ended = false;
      if (HeadingRules(lexer, frame, node, &ended)) {
        if (ended) return EndInline(lexer, frame);
        continue;
      }
    }
    if (DefinitionTermRule(lexer, frame, node)) continue;
    if (EndsAncestor(node, element)) {
      if (!HasModel(element, kModelOptionalEnd) && !element->implied)
        ReportElementProblem(lexer, element, node, kMissingEndTagBefore);
      if (element->tag == g_tags.a) PopInlineStack(lexer, element);
      HandBack(lexer);
      return EndInline(lexer, frame);
    }
    if (!HasModel(node, kModelInline)) {
      if (node->type != StartTag) {
        DiscardToken(lexer, element, node, kDiscardingUnexpected);
        continue;
      }
      if (!HasModel(element, kModelOptionalEnd)) ReportElementProblem(lexer, element, node, kMissingEndTagBefore);
      if (HasModel(node, kModelHead) && !HasModel(node, kModelBlock)) {
        if (html_node* moved = RelocateToHead(lexer, element, node))
          return BuildChild(frame, request, moved, kIgnoreWhitespace, kLoop);
        continue;
      }
      if (element->tag == g_tags.a) {
        if (!HasModel(node, kModelHeading)) {
          PopInlineStack(lexer, element);
        } else if (!element->first_child) {
          HandBack(lexer);
          RemoveAndFreeNode(element);
          return Step::kFinished;
        }
      }
      HandBack(lexer);
      return EndInline(lexer, frame);
    }
    if (IsStartLike(node)) {
      if (!node->implied && ReopensInlineBefore(lexer, frame, kReopenAfterBlock, node)) continue;
      if (node->implied) ReportElementProblem(lexer, element, node, kInsertingImplicit);
      // Blanks in preformatted text are content, at a break too.
      if (node->tag == g_tags.br && !IsPreformatted(frame)) TrimEdgeBlanks(lexer, element, true);
      AppendChildNode(element, node);
      return BuildChild(frame, request, node, frame.mode, kLoop);
    }
    DiscardToken(lexer, element, node, kDiscardingUnexpected);
  }
}
