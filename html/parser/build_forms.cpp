// The select, optgroup, option and textarea routines, and the name and id
// agreement of anchors.
#include "html/parser/attributes.h"
#include "html/parser/build_common.h"
#include "html/parser/memory.h"
#include "html/parser/options.h"
#include "html/parser/strings.h"

namespace {

// Builds the content of select, option group and text-only elements, and keeps an anchor's name
// and id in step. Each step loops over tokens until its element's end tag, the end of input or a
// token that belongs outside; such a token is handed back for an enclosing step. Select and option
// group append a permitted child, ask the engine to build it and re-enter their loop afterwards,
// while the text-only step never asks for a child. The inline replay is cancelled only on first
// entry, which the phase tells apart from a return.
enum : int32_t { kLoop = 1 };

}  // namespace

Step StepSelect(html_lexer* lexer, build_frame& frame, build_request& request) {
  html_node* select = frame.element;
  if (frame.phase == kPhaseStart) CancelInlineReplay(lexer);
  frame.phase = kLoop;
  for (;;) {
    html_node* node = ReadNextToken(lexer, kIgnoreWhitespace);
    if (!node) {
      // Running out of input is reported here, whereas StepOptionGroup ends silently in the same
      // case.
      ReportElementProblem(lexer, select, nullptr, kMissingEndTag);
      return Step::kFinished;
    }
    if (ClosesElement(node, select)) {
      DestroyNodeList(node);
      select->closed = 1;
      // Only the end of the list is trimmed, and by one blank at most; an empty select passes
      // null, which is ignored.
      DropTrailingBlank(lexer, select, select->last_child, false);
      return Step::kFinished;
    }
    if (AppendNonElementNode(select, node)) continue;
    // The end of an element around the select ends it too.
    if (EndsAncestor(node, select)) {
      ReportElementProblem(lexer, select, node, kMissingEndTagBefore);
      HandBack(lexer);
      return Step::kFinished;
    }
    if (IsStartLike(node) &&
        (node->tag == g_tags.option || node->tag == g_tags.optgroup || node->tag == g_tags.script)) {
      // Linked in before it is built, because the child's step looks at its parent, for instance
      // when blanks are trimmed.
      AppendChildNode(select, node);
      return BuildChild(frame, request, node, kIgnoreWhitespace, kLoop);
    }
    // Text lands here too, so loose words between options are reported and dropped.
    DiscardToken(lexer, select, node, kDiscardingUnexpected);
  }
}

Step StepOptionGroup(html_lexer* lexer, build_frame& frame, build_request& request) {
  html_node* group = frame.element;
  if (frame.phase == kPhaseStart) CancelInlineReplay(lexer);
  frame.phase = kLoop;
  for (;;) {
    html_node* node = ReadNextToken(lexer, kIgnoreWhitespace);
    if (!node) return Step::kFinished;
    if (ClosesElement(node, group)) {
      DestroyNodeList(node);
      group->closed = 1;
      TrimEdgeBlanks(lexer, group);
      return Step::kFinished;
    }
    if (AppendNonElementNode(group, node)) continue;
    // The end of the select (or anything around it) ends the group too.
    if (EndsAncestor(node, group)) {
      HandBack(lexer);
      return Step::kFinished;
    }
    if (IsStartLike(node) && (node->tag == g_tags.option || node->tag == g_tags.optgroup)) {
      // The report does not stop the nesting: the inner group is still appended and built. This
      // step reads with kIgnoreWhitespace whatever mode its frame holds, so the mode passed below
      // matters only to children that use theirs.
      if (node->tag == g_tags.optgroup) ReportElementProblem(lexer, group, node, kCantBeNested);
      AppendChildNode(group, node);
      return BuildChild(frame, request, node, kMixedContent, kLoop);
    }
    DiscardToken(lexer, group, node, kDiscardingUnexpected);
  }
}

namespace {

// A textarea holds text only: markup inside it is its text, as a browser
// shows it, and its white space stays as written.
Step ReadTextareaText(html_lexer* lexer, html_node* textarea) {
  bool closed = false;
  // With no text returned, the textarea simply stays without a child.
  if (html_node* text = ReadEscapableElementText(lexer, textarea, kPreformatted, &closed))
    AppendChildNode(textarea, text);
  textarea->closed = closed ? 1 : 0;
  // The end tag takes one blank from each end, no more.
  if (closed) HoistLeadingSpace(lexer, textarea, textarea->first_child);
  // The last child is read afresh because the hoist may have freed the text: a content of one
  // space is emptied and removed by it. With two spaces, each call takes one.
  if (closed && textarea->last_child) DropTrailingBlank(lexer, textarea, textarea->last_child, false);
  return Step::kFinished;
}

}  // namespace

Step StepTextOnly(html_lexer* lexer, build_frame& frame, build_request&) {
  html_node* element = frame.element;
  if (frame.phase == kPhaseStart) {
    CancelInlineReplay(lexer);
    // A textarea is finished within this one call and never reaches the token loop.
    if (element->tag == g_tags.textarea) return ReadTextareaText(lexer, element);
  }
  frame.phase = kLoop;
  for (;;) {
    html_node* node = ReadNextToken(lexer, frame.mode);
    if (!node) {
      // Elements whose end tag is optional may end at the end of input, or before a foreign tag
      // below, without a report.
      if (!HasModel(element, kModelOptionalEnd)) ReportElementProblem(lexer, element, nullptr, kMissingEndTag);
      return Step::kFinished;
    }
    if (ClosesElement(node, element)) {
      DestroyNodeList(node);
      element->closed = 1;
      TrimEdgeBlanks(lexer, element);
      return Step::kFinished;
    }
    if (IsText(node)) {
      // Empty text is freed, so it cannot become a first or last child that hides the real edge
      // from the trimming.
      if (node->end > node->start) AppendChildNode(element, node);
      else DestroyNodeList(node);
      continue;
    }
    if (AppendNonElementNode(element, node)) continue;
    // A font tag is dropped without ending the element, so the text after it still joins the same
    // content.
    if (IsElementToken(node) && node->tag == g_tags.font) {
      DiscardToken(lexer, element, node, kDiscardingUnexpected);
      continue;
    }
    if (!HasModel(element, kModelOptionalEnd)) ReportElementProblem(lexer, element, node, kMissingEndTagBefore);
    // Noted before HandBack gives the node up. At a break the trailing blank is kept, so "one "
    // before a br keeps its space, while leading blanks are trimmed as usual.
    const bool at_break = node->tag == g_tags.br;
    HandBack(lexer);
    TrimEdgeBlanks(lexer, element, at_break);
    return Step::kFinished;
  }
}

// An existing id is never overwritten; a difference from the name is only reported. Without an id,
// the name is copied to one for XML output alone, and an anchor with no name is left as it is.
void MatchAnchorNameAndId(html_lexer* lexer, html_node* element) {
  const html_attribute* name = GetNodeAttribute(element, "name");
  if (!name) return;
  const html_attribute* id = GetNodeAttribute(element, "id");
  if (id) {
    if (HtmlStrCmp(id->value, name->value) != 0)
      ReportAttributeProblem(lexer, element, nullptr, kIdNameMismatch);
    return;
  }
  if (g_parser_options.output_xml) AddNodeAttribute(element, "id", name->value);
}
