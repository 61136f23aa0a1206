// The body routine.
#include "html/parser/build_common.h"
#include "html/parser/memory.h"
#include "html/parser/options.h"
#include "html/parser/style_text.h"

namespace {

enum : int32_t { kLoop = 1, kAfterInline = 2 };
// frame.flags: the next text or inline element reopens the inline stack.
constexpr int32_t kCheckStack = 1;
// frame.flags: the body holds text or an element.
constexpr int32_t kHoldsContent = 2;

bool SitsInNoFrames(const html_node* body) { return body->parent && body->parent->tag == g_tags.noframes; }

// An element that needs an implied container to stand in the body: the
// container, or null. The token is handed back to be read inside it.
html_node* ContainerFor(html_lexer* lexer, const html_node* node) {
  html_node* container = nullptr;
  if (HasModel(node, kModelList)) {
    container = ImpliedFor(lexer, "ul");
    AddClassName(container, "noindent");
  } else if (HasModel(node, kModelDefList)) {
    container = ImpliedFor(lexer, "dl");
  } else if (HasModel(node, kModelTableParts)) {
    container = ImpliedFor(lexer, "table");
  }
  if (container) lexer->moved_content = 1;
  return container;
}

// Whether the body holds text or an element yet: an inline element that
// was dropped empty left the body read as content, and a lone blank after
// it and nodes that are no content (comments, instructions) is no text to
// a reader. Content, once found, stays; frame.held is the last child of a
// search that found none, where the next one stops.
bool HoldsContent(build_frame& frame) {
  if (frame.flags & kHoldsContent) return true;
  const html_node* body = frame.element;
  for (const html_node* child = body->last_child; child && child != frame.held; child = child->previous) {
    if (IsStartLike(child) || (IsText(child) && child->end > child->start)) {
      frame.flags |= kHoldsContent;
      return true;
    }
  }
  frame.held = body->last_child;
  return false;
}

// Back from an inline element built in the body (frame.held_other: the
// body's last child before it; frame.saved_value: the mode before it; the
// kHoldsContent flag: whether the body held content then). A lone blank it
// moved out in front of itself where the body holds no content yet, or
// where it skips white space (after a block, or a script), is no text to a
// reader, who skips it as the body skips one it reads there. An element
// that went (empty, or an anchor without attributes) leaves the white space
// after it as it found it.
void AfterInlineElement(html_lexer* lexer, build_frame& frame) {
  html_node* body = frame.element;
  html_node* first = frame.held_other ? frame.held_other->next : body->first_child;
  const bool skipped_here = !(frame.flags & kHoldsContent) || frame.saved_value == kIgnoreWhitespace;
  if (skipped_here && first && IsSingleSpace(lexer, first)) RemoveAndFreeNode(first);
  if (body->last_child == frame.held_other) frame.mode = frame.saved_value;
}

void NoteContentAfterBody(html_lexer* lexer, html_node* body, html_node* node) {
  if (g_after_body != 1 || IsSingleSpace(lexer, node)) return;
  ReportElementProblem(lexer, body, node, kContentAfterBody);
  g_after_body = 2;
}

}  // namespace

void DropDocumentTag(html_node* body, html_node* node) {
  if (body && node->tag == g_tags.body && body->implied && !body->attributes) {
    body->attributes = node->attributes;
    node->attributes = nullptr;
  }
  DestroyNodeList(node);
}

Step StepBody(html_lexer* lexer, build_frame& frame, build_request& request) {
  html_node* body = frame.element;
  if (frame.phase == kPhaseStart) {
    frame.mode = kIgnoreWhitespace;
    frame.flags = kCheckStack;
    // A body begun anew (a second one in a noframes) reads its content as
    // a body's, not as what follows a body's end tag.
    g_after_body = 0;
  }
  if (frame.phase == kAfterInline) AfterInlineElement(lexer, frame);
  frame.phase = kLoop;
  for (;;) {
    html_node* node = ReadNextToken(lexer, frame.mode);
    if (!node) {
      // The input ends the body as its end tag would: a trailing blank goes
      // either way, so that the printed body reads back the same. Content
      // after an early end tag was read into the body: its blanks go too.
      TrimEdgeBlanks(lexer, body);
      return Step::kFinished;
    }
    if (IsEndOf(node, g_tags.body)) {
      DestroyNodeList(node);
      body->closed = 1;
      TrimEdgeBlanks(lexer, body);
      g_after_body = 1;
      if (SitsInNoFrames(body)) return Step::kFinished;
      continue;
    }
    if (IsStartOf(node, g_tags.noframes)) {
      // A block in the body: the white space after it is skipped.
      frame.mode = kIgnoreWhitespace;
      AppendChildNode(body, node);
      return BuildChild(frame, request, node, frame.mode, kLoop, node->type == StartTag ? StepBlock : nullptr);
    }
    if (SitsInNoFrames(body) && IsElementToken(node) &&
        (IsEndOf(node, g_tags.noframes) || node->tag == g_tags.frame || node->tag == g_tags.frameset)) {
      HandBack(lexer);
      TrimEdgeBlanks(lexer, body);
      return Step::kFinished;
    }
    if (IsElementToken(node) && node->tag == g_tags.html) {
      if (IsStartLike(node)) ReportElementProblem(lexer, body, node, kDiscardingUnexpected);
      DestroyNodeList(node);
      continue;
    }
    if (AppendNonElementNode(body, node)) continue;
    NoteContentAfterBody(lexer, body, node);
    if (IsText(node)) {
      // A blank after the body's end tag is the line end before the html
      // end tag, not content.
      if ((frame.mode == kIgnoreWhitespace || g_after_body) && IsSingleSpace(lexer, node)) {
        DestroyNodeList(node);
        continue;
      }
      if (IsSingleSpace(lexer, node) && !HoldsContent(frame)) {
        frame.mode = kIgnoreWhitespace;
        DestroyNodeList(node);
        continue;
      }
      if (g_parser_options.enclose_text) {
        html_node* p = ImpliedFor(lexer, "p");
        AppendChildNode(body, p);
        return BuildChild(frame, request, p, frame.mode, kLoop);
      }
      lexer->versions &= ~kVersionHtml20;  // Strict: by the finished body (doctype.cpp)
      if (frame.flags & kCheckStack) {
        frame.flags &= ~kCheckStack;
        if (ScheduleInlineReplay(lexer, node) > 0) continue;
      }
      AppendChildNode(body, node);
      frame.mode = kMixedContent;
      continue;
    }
    if (PlacesOtherToken(lexer, body, node)) continue;
    if (IsTag(node, g_tags.param)) {
      DiscardToken(lexer, body, node, kDiscardingUnexpected);
      continue;
    }
    if (IsEndTag(node)) {
      if (node->tag == g_tags.br) {
        FreeNodeAttributes(node);
        node->type = StartTag;
      } else if (node->tag == g_tags.p) {
        AppendTwoBreaks(lexer, body, node);
        frame.mode = kMixedContent;
        continue;
      } else {
        if (HasModel(node, kModelInline)) PopInlineStack(lexer, node);
        DiscardToken(lexer, body, node, kDiscardingUnexpected);
        continue;
      }
    }
    lexer->moved_content = 0;
    if (!HasModel(node, kModelBlock | kModelInline)) {
      if (!HasModel(node, kModelHead)) ReportElementProblem(lexer, body, node, kNotAllowedIn);
      if (HasModel(node, kModelHtml)) {
        DropDocumentTag(body, node);
        continue;
      }
      if (HasModel(node, kModelHead)) {
        if (html_node* moved = RelocateToHead(lexer, body, node))
          return BuildChild(frame, request, moved, kIgnoreWhitespace, kLoop);
        continue;
      }
      if (html_node* container = ContainerFor(lexer, node)) {
        AppendChildNode(body, container);
        frame.mode = kIgnoreWhitespace;
        frame.flags |= kCheckStack;
        return BuildChild(frame, request, container, kIgnoreWhitespace, kLoop);
      }
      // Form fields without their form, and frames outside a frameset.
      DestroyNodeList(node);
      continue;
    }
    const bool inline_element = HasModel(node, kModelInline) && !HasModel(node, kModelMixed);
    if (inline_element) {
      if (node->tag != g_tags.img) lexer->versions &= ~kVersionHtml20;  // Strict: by the finished body
      if ((frame.flags & kCheckStack) && !node->implied) {
        frame.flags &= ~kCheckStack;
        if (ScheduleInlineReplay(lexer, node) > 0) continue;
      }
      (void)HoldsContent(frame);  // kept in the flags for AfterInlineElement
      frame.held_other = body->last_child;
      frame.saved_value = frame.mode;
      frame.mode = kMixedContent;
    } else {
      frame.mode = kIgnoreWhitespace;
      frame.flags |= kCheckStack;
    }
    if (node->implied) ReportElementProblem(lexer, body, node, kInsertingImplicit);
    AppendChildNode(body, node);
    return BuildChild(frame, request, node, frame.mode, inline_element ? kAfterInline : kLoop);
  }
}
