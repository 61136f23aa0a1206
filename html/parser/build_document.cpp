// The document, html, head, title, script, frameset and noframes routines.
#include "html/parser/build_common.h"
#include "html/parser/memory.h"
#include "html/parser/options.h"

namespace {

// Builds the outer frame of a page: BuildDocumentTree places the doctype and the html element, and
// StepHtml adds the head and then either a body or framesets. Missing html, head and body elements
// are implied, and the token that showed them missing is handed back to be read one level further
// in. Each step returns through BuildChild for a child and is entered again afterwards, so
// whatever it must remember sits in the frame. Once a frameset stands, later page content goes
// into its noframes, which StepHtml keeps in frame.held_other.
enum : int32_t { kLoop = 1, kAfterHead, kAfterFrameset, kAfterBody };

// Searches backwards, so of several children with the tag the last one is returned; null when
// there is none.
html_node* LastChildWithTag(const html_node* parent, const html_tag* tag) {
  for (html_node* child = parent->last_child; child; child = child->previous) {
    if (child->tag == tag) return child;
  }
  return nullptr;
}

// The html routine: the head first.
html_node* FindHead(html_lexer* lexer, html_node* html) {
  // Returns the head without attaching it; the caller appends it. Nodes placed in html on the way
  // therefore stand before the head.
  for (;;) {
    html_node* node = ReadNextToken(lexer, kIgnoreWhitespace);
    // At the end of the input there is no token to hand back, hence NewImpliedElement here and
    // ImpliedFor below.
    if (!node) return NewImpliedElement(lexer, "head");
    if (node->type == StartTag && node->tag == g_tags.head) return node;
    if (IsEndOf(node, g_tags.html)) {
      DiscardToken(lexer, html, node, kDiscardingUnexpected);
      continue;
    }
    if (AppendNonElementNode(html, node)) continue;
    return ImpliedFor(lexer, "head");
  }
}

// The noframes that content after a frameset goes into.
html_node* NoFramesOf(html_lexer* lexer, build_frame& frame, bool report_existing, html_node* node) {
  // Needs a frameset in frame.held. The first call makes the noframes and later ones return the
  // same, so content after the frameset gathers in one place.
  html_node* frameset = frame.held;
  html_node* noframes = frame.held_other;
  if (!noframes) {
    // The callers have already handed their token back, so this must not go through ImpliedFor,
    // which would hand it back again.
    noframes = NewImpliedElement(lexer, "noframes");
    ReportElementProblem(lexer, frameset, noframes, kInsertingImplicit);
    AppendChildNode(frameset, noframes);
    frame.held_other = noframes;
  } else if (report_existing) {
    ReportElementProblem(lexer, frameset, node, kNotInsideNoFrames);
  }
  return noframes;
}

}  // namespace

// Returns the document node. Input without a start tag or text leaves it without an html element.
html_node* BuildDocumentTree(html_lexer* lexer) {
  html_node* document = AllocateNode();
  document->type = DocumentNode;
  bool has_doctype = false;
  for (;;) {
    html_node* node = ReadNextToken(lexer, kIgnoreWhitespace);
    if (!node) break;
    if (AppendNonElementNode(document, node)) continue;
    if (node->type == DoctypeNode) {
      // The first doctype stays and a further one met before html is dropped with a report.
      if (has_doctype) {
        DiscardToken(lexer, document, node, kDiscardingUnexpected);
      } else {
        AppendChildNode(document, node);
        has_doctype = true;
      }
      continue;
    }
    if (IsEndTag(node)) {
      DiscardToken(lexer, document, node, kDiscardingUnexpected);
      continue;
    }
    html_node* html = node;
    // For a page that is just the word hello, the text is handed back four times: here for html,
    // in FindHead for the head, by StepHead because text ends a head, and in StepHtml for the
    // body, which finally keeps it.
    if (node->type != StartTag || node->tag != g_tags.html) html = ImpliedFor(lexer, "html");
    AppendChildNode(document, html);
    BuildHtmlContent(lexer, html, kIgnoreWhitespace);
    break;
  }
  return document;
}

// frame.held: the frameset; frame.held_other: its (last) noframes.
Step StepHtml(html_lexer* lexer, build_frame& frame, build_request& request) {
  html_node* html = frame.element;
  switch (frame.phase) {
    case kPhaseStart: {
      // Set once per html element, before any of its content is read; StepBody relies on
      // g_after_body to tell content that follows its end tag.
      g_parser_options.input_xml = 0;
      g_after_body = 0;
      html_node* head = FindHead(lexer, html);
      AppendChildNode(html, head);
      return BuildChild(frame, request, head, kIgnoreWhitespace, kAfterHead);
    }
    case kAfterFrameset:
      // The frameset's routine may have put a noframes into it. Finding it here lets later content
      // join that one instead of opening another.
      frame.held_other = LastChildWithTag(frame.held, g_tags.noframes);
      break;
    case kAfterBody:
      // A body directly in html reads on past its own end tag until the input ends, so nothing is
      // left to read here.
      return Step::kFinished;
    default: break;
  }
  frame.phase = kLoop;
  html_node* body = nullptr;
  for (;;) {
    html_node* node = ReadNextToken(lexer, kIgnoreWhitespace);
    if (!node) {
      // A page with a frameset needs no body; any other gets an empty implied one.
      if (frame.held) return Step::kFinished;
      body = NewImpliedElement(lexer, "body");
      break;
    }
    if (node->tag == g_tags.html && IsElementToken(node)) {
      // A second html start tag goes silently, its attributes with it; an end tag is reported
      // unless a frameset stands.
      if (node->type != StartTag && !frame.held) ReportElementProblem(lexer, html, node, kDiscardingUnexpected);
      DestroyNodeList(node);
      continue;
    }
    if (IsStartOf(node, g_tags.body)) {
      if (!frame.held) {
        body = node;
        break;
      }
      // After a frameset the body tag is handed back and read again by the noframes, which takes
      // it as its own body.
      HandBack(lexer);
      return BuildChild(frame, request, NoFramesOf(lexer, frame, false, node), kIgnoreWhitespace, kLoop);
    }
    if (IsStartOf(node, g_tags.frameset)) {
      // Reported but kept: the new frameset becomes frame.held, and kAfterFrameset then looks up
      // its own noframes, so later content goes to the newest one.
      if (frame.held) ReportError(lexer, html, node, kErrorRepeatedFrameset);
      AppendChildNode(html, node);
      frame.held = node;
      return BuildChild(frame, request, node, kIgnoreWhitespace, kAfterFrameset);
    }
    if (IsStartOf(node, g_tags.noframes)) {
      if (!frame.held) {
        // Only the tag goes; what it held is read on as ordinary page content.
        DiscardToken(lexer, html, node, kDiscardingUnexpected);
        continue;
      }
      if (!frame.held_other) {
        AppendChildNode(frame.held, node);
        frame.held_other = node;
      } else {
        DestroyNodeList(node);  // its content joins the noframes there is
      }
      return BuildChild(frame, request, frame.held_other, kIgnoreWhitespace, kLoop);
    }
    if (IsStartLike(node) && HasModel(node, kModelHead)) {
      // Head elements between the end of the head and the body still go to the head, and do not
      // start a body.
      if (html_node* moved = RelocateToHead(lexer, html, node))
        return BuildChild(frame, request, moved, kIgnoreWhitespace, kLoop);
      continue;
    }
    if (DropsUnknownElement(lexer, html, node)) continue;
    if (frame.held) {
      // Frames and end tags have no place in a noframes: they go.
      if (IsEndTag(node) || HasModel(node, kModelFrames)) {
        DiscardToken(lexer, html, node, kDiscardingUnexpected);
        continue;
      }
      HandBack(lexer);
      return BuildChild(frame, request, NoFramesOf(lexer, frame, true, node), kIgnoreWhitespace, kLoop);
    }
    // The token is handed back, so the body reads it as its first.
    body = ImpliedFor(lexer, "body");
    break;
  }
  AppendChildNode(html, body);
  return BuildChild(frame, request, body, kIgnoreWhitespace, kAfterBody);
}

// frame.flags: a title was met.
Step StepHead(html_lexer* lexer, build_frame& frame, build_request& request) {
  // Bit 1 of frame.flags records a title and bit 2 a base. They live in the frame because each
  // child leaves this routine and enters it again.
  html_node* head = frame.element;
  frame.phase = kLoop;
  for (;;) {
    html_node* node = ReadNextToken(lexer, kIgnoreWhitespace);
    if (!node) break;
    if (IsEndOf(node, g_tags.head)) {
      DestroyNodeList(node);
      head->closed = 1;
      break;
    }
    if (IsText(node)) {
      // Text ends the head without an end tag; handed back, it starts the body in StepHtml.
      HandBack(lexer);
      break;
    }
    if (AppendNonElementNode(head, node)) continue;
    if (node->type == DoctypeNode) {
      RelocateDoctypeNode(lexer, head, node);
      continue;
    }
    if (!HasModel(node, kModelHead)) {
      // A body or a p, for instance, ends the head the same way.
      HandBack(lexer);
      break;
    }
    if (!IsStartLike(node)) {
      DiscardToken(lexer, head, node, kDiscardingUnexpected);
      continue;
    }
    const bool title = node->tag == g_tags.title;
    // Only reported: the second title or base is still appended below.
    if ((title && (frame.flags & 1)) || (node->tag == g_tags.base && (frame.flags & 2)))
      ReportElementProblem(lexer, head, node, kTooManyElements);
    if (title) frame.flags |= 1;
    if (node->tag == g_tags.base) frame.flags |= 2;
    AppendChildNode(head, node);
    return BuildChild(frame, request, node, kIgnoreWhitespace, kLoop);
  }
  // Every way out of the loop comes here, so a finished head has a title. The implied one stands
  // after the head's other children.
  if (!(frame.flags & 1)) {
    ReportElementProblem(lexer, head, nullptr, kMissingTitle);
    AppendChildNode(head, NewImpliedElement(lexer, "title"));
  }
  return Step::kFinished;
}

// A title holds text only: markup inside it is its text, as a browser
// shows it; its white space folds.
Step StepTitle(html_lexer* lexer, build_frame& frame, build_request&) {
  html_node* title = frame.element;
  bool closed = false;
  html_node* text = ReadEscapableElementText(lexer, title, kMixedContent, &closed);
  // The offsets point into lexer->text. For a title of one blank and News at 10 to 15, start moves
  // to 11; a title of just one blank ends with start equal to end and is freed below.
  if (text && text->end > text->start && lexer->text[text->start] == ' ') ++text->start;
  if (text && text->end > text->start) AppendChildNode(title, text);
  else if (text) DestroyNodeList(text);
  title->closed = closed ? 1 : 0;
  TrimEdgeBlanks(lexer, title);
  return Step::kFinished;
}

Step StepScript(html_lexer* lexer, build_frame& frame, build_request&) {
  // The content is taken as one raw text, so no tokens are read here and no child is built; an
  // empty script gets no text node.
  if (html_node* text = ReadRawElementText(lexer, frame.element)) AppendChildNode(frame.element, text);
  return Step::kFinished;
}

Step StepFrameset(html_lexer* lexer, build_frame& frame, build_request& request) {
  html_node* frameset = frame.element;
  // Runs again after each child, since this routine does not look at the phase; setting the bit
  // twice changes nothing.
  lexer->markup_bits |= kMarkupFramesetMet;
  for (;;) {
    html_node* node = ReadNextToken(lexer, kIgnoreWhitespace);
    if (!node) {
      ReportElementProblem(lexer, frameset, nullptr, kMissingEndTag);
      return Step::kFinished;
    }
    if (IsEndOf(node, g_tags.frameset)) {
      DestroyNodeList(node);
      frameset->closed = 1;
      TrimEdgeBlanks(lexer, frameset);
      return Step::kFinished;
    }
    if (AppendNonElementNode(frameset, node)) continue;
    if (DropsUnknownElement(lexer, frameset, node)) continue;
    if (IsStartLike(node) && HasModel(node, kModelHead)) {
      if (html_node* moved = RelocateToHead(lexer, frameset, node))
        return BuildChild(frame, request, moved, kIgnoreWhitespace, kLoop);
      continue;
    }
    if (IsStartOf(node, g_tags.body)) {
      // The body tag is handed back and becomes the body of the new noframes. Another body tag
      // makes another noframes, which is why StepHtml looks for the last one.
      html_node* noframes = ImpliedFor(lexer, "noframes");
      ReportElementProblem(lexer, frameset, noframes, kInsertingImplicit);
      AppendChildNode(frameset, noframes);
      return BuildChild(frame, request, noframes, kIgnoreWhitespace, kLoop);
    }
    if (IsStartLike(node) && HasModel(node, kModelFrames)) {
      AppendChildNode(frameset, node);
      lexer->moved_content = 0;
      return BuildChild(frame, request, node, kMixedContent, kLoop);
    }
    // Text, stray end tags and ordinary elements directly in a frameset are dropped; StepHtml
    // collects such content only after the frameset has ended.
    DiscardToken(lexer, frameset, node, kDiscardingUnexpected);
  }
}

Step StepNoFrames(html_lexer* lexer, build_frame& frame, build_request& request) {
  html_node* noframes = frame.element;
  if (BuiltAsBlock(noframes)) {
    // Inside the body (a table or a pre handed it on) it holds body content,
    // as one the body meets itself does: a body implied in it would stand
    // in a body, which a reading of the printed page drops.
    frame.step = StepBlock;
    // The phase is still the starting one, so StepBlock runs its opening steps now. With
    // frame.step changed, the calls after each child go straight to it.
    return StepBlock(lexer, frame, request);
  }
  lexer->markup_bits |= kMarkupNoFramesMet;
  for (;;) {
    html_node* node = ReadNextToken(lexer, kIgnoreWhitespace);
    if (!node) {
      ReportElementProblem(lexer, noframes, nullptr, kMissingEndTag);
      return Step::kFinished;
    }
    // The body inside usually meets this end tag first: it hands the tag back and finishes, and
    // the tag is then read again here.
    if (IsEndOf(node, g_tags.noframes)) {
      DestroyNodeList(node);
      noframes->closed = 1;
      TrimEdgeBlanks(lexer, noframes);
      return Step::kFinished;
    }
    if (IsElementToken(node) && (node->tag == g_tags.frame || node->tag == g_tags.frameset)) {
      // A frame or frameset tag, start or end, belongs to the frameset outside, so the noframes
      // ends before it. This lets the frameset's end tag close the frameset.
      ReportElementProblem(lexer, noframes, node, kMissingEndTagBefore);
      HandBack(lexer);
      TrimEdgeBlanks(lexer, noframes);
      return Step::kFinished;
    }
    if (IsElementToken(node) && node->tag == g_tags.html) {
      if (node->type == StartTag) ReportElementProblem(lexer, noframes, node, kDiscardingUnexpected);
      DestroyNodeList(node);
      continue;
    }
    if (AppendNonElementNode(noframes, node)) continue;
    if (IsStartOf(node, g_tags.body)) {
      AppendChildNode(noframes, node);
      return BuildChild(frame, request, node, kIgnoreWhitespace, kLoop);
    }
    // Anything else, text included, is handed back and read inside an implied body. The insertion
    // is reported only when the output is XML.
    html_node* body = ImpliedFor(lexer, "body");
    if (g_parser_options.output_xml) ReportElementProblem(lexer, noframes, body, kInsertingImplicit);
    AppendChildNode(noframes, body);
    return BuildChild(frame, request, body, kIgnoreWhitespace, kLoop);
  }
}
