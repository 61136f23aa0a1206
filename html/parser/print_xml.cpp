// The XML printer: a tree, or any subtree, as XML. Element-only content
// goes on lines of its own, indented. Content that holds text or inline
// elements is printed inline: lines are broken only where the text has a
// blank, so that a reader finds the same text, blank for blank. The content
// of an element that keeps its white space (pre, script, style, textarea,
// xml:space="preserve") goes out as it stands: no line is ended, broken or
// indented inside it, since every line end there would be content; script
// and style text is not escaped either, since a reader takes it as it is.
#include <algorithm>

#include "html/parser/frame_stack.h"
#include "html/parser/lexer.h"
#include "html/parser/node.h"
#include "html/parser/options.h"
#include "html/parser/output.h"
#include "html/parser/passes.h"
#include "html/parser/printer.h"
#include "html/parser/strings.h"
#include "html/parser/tags.h"
#include "html/parser/tree_builder.h"

namespace {

// An element whose content is being printed.
struct XmlFrame {
  html_node* element;   // null for the document node
  int32_t indent;
  int32_t content_indent;
  int32_t mode;         // the children's mode
  bool mixed;
  bool verbatim;        // printed inside inline content: no line ends around it
  int32_t saved_wrap;   // the wrap option to restore at its end; -1: none
  bool tagless = false;  // its content printed in its place (PrintsWithoutTags)
};

bool IsBody(const html_node* node) {
  if (g_tags.body && node->tag == g_tags.body) return true;
  return node->element && CompareNoCase(node->element, "body") == 0;
}

// A node that a reader takes as content of its own, as it takes text, but
// that is neither text nor an element: a blank after it in inline content
// is text.
bool IsTextLikeNode(const html_node* node) {
  switch (node->type) {
    case PiNode: case CDataNode: case MarkedSection: case AspBlock: case JsteBlock: case PhpBlock:
      return true;
    default:
      return false;
  }
}

}  // namespace

// An element that loses every attribute would print bare, and a reader
// drops a bare anchor where it starts (which changes how the white space
// after it reads), and unwraps a bare div around a paragraph: its content
// goes out in its place, as a reader takes it. An empty anchor prints
// self-closed instead (PrintsSelfClosed).
bool PrintsWithoutTags(const html_node* node) {
  if (node->type != StartTag && node->type != SelfClosingTag) return false;
  const bool anchor = g_tags.a && node->tag == g_tags.a;
  if (!anchor) return UnwrappedOnRead(node);
  return LosesEveryAttributeInXml(node) && node->first_child != nullptr;
}

// The node printed after `node` among its parent's content, where the
// content of an element printed without tags stands in its place; null
// when none is. With `enter`, the search begins inside `node`.
const html_node* PrintedNext(const html_node* node, bool enter) {
  for (;;) {
    if (enter && node->first_child) {
      node = node->first_child;
    } else {
      while (!node->next) {
        node = node->parent;
        if (!node || !PrintsWithoutTags(node)) return nullptr;
      }
      node = node->next;
    }
    if (!PrintsWithoutTags(node)) return node;
    enter = true;
  }
}

// The first node of the element's content as printed.
const html_node* FirstPrintedChild(const html_node* element) {
  const html_node* first = element->first_child;
  return first && PrintsWithoutTags(first) ? PrintedNext(first, true) : first;
}

namespace {

// An element whose content a reader takes as inline content from its start.
bool ReadsInlineContent(const html_node* node) { return node->tag && node->tag->build == BuildInlineContent; }

// Text or an inline element among the children, or a text-like node in
// content read as inline: a line end added between them would be a blank a
// reader keeps. A node printed as a comment is read back as one, and counts
// as one.
bool HoldsInlineContent(const html_lexer* lexer, const html_node* node) {
  const bool head = g_tags.head && node->tag == g_tags.head;  // its elements are no inline content
  const bool inline_content = ReadsInlineContent(node);
  for (const html_node* child = FirstPrintedChild(node); child; child = PrintedNext(child)) {
    if (child->type == TextNode) return true;
    if (inline_content && IsTextLikeNode(child) && !PrintsAsXmlComment(lexer, child)) return true;
    if (head) continue;
    const bool element = child->type == StartTag || child->type == SelfClosingTag;
    if (element && (!child->tag || (child->tag->model & kModelInline))) return true;
  }
  return false;
}

// A reader drops a line end right after the start tag of these, so one
// written there keeps a line end the content begins with.
bool DropsLeadingLineEnd(const html_node* node) {
  return node->tag && (node->tag->build == BuildPreformattedContent || node->tag == g_tags.textarea);
}

// The pending line goes out at the indent of the content it stands in, as
// a line that a line end of the text or a break at the margin ends does;
// the next one begins inside content that keeps its white space.
void WriteLineEndToSkip(html_output* out, int32_t indent) {
  EndOutputLine(out, indent);
  g_printer.unindented = true;
}

// A reader skips one line end right after the start tag of a container
// or a break. Inside content that keeps its white space, a text that
// begins with a line end there gets one more line end, which the reader
// skips, so that the text's own stays.
void KeepLineEndAfterStartTag(html_output* out, int32_t indent, html_lexer* lexer, const html_node* node) {
  const bool empty = PrintsAsEmpty(node);
  if (empty && !(g_tags.br && node->tag == g_tags.br)) return;
  if (TextBeginsWith(lexer, empty ? node->next : node->first_child, '\n')) WriteLineEndToSkip(out, indent);
}

// A reader takes a line end right after a comment into the comment. In
// content that keeps its white space, one is written after a comment that
// took one, or before a text that begins with one, so that the text stays.
void KeepLineEndAfterComment(html_output* out, int32_t indent, html_lexer* lexer, const html_node* node) {
  if (!PrintsAsXmlComment(lexer, node)) return;
  if ((node->type == CommentNode && node->line_break) || TextBeginsWith(lexer, node->next, '\n'))
    WriteLineEndToSkip(out, indent);
}

// A reader takes one blank from each end of a textarea's text: a text
// that begins or ends with one gets one more there.
bool LosesEdgeBlanksOnRead(const html_node* node) { return g_tags.textarea && node->tag == g_tags.textarea; }

// Right after the start tag: the blank a reader takes from the start.
void AddBlankTakenFromStart(html_lexer* lexer, const html_node* node) {
  if (LosesEdgeBlanksOnRead(node) && TextBeginsWith(lexer, node->first_child, ' ')) AddLineChar(' ');
}

bool EndsWithBlankOnRead(const html_lexer* lexer, const html_node* text) {
  if (!text || text->type != TextNode || !lexer || !lexer->text || text->end <= text->start) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(lexer->text);
  if (bytes[text->end - 1] == ' ') return true;
  return text->end - text->start >= 2 && bytes[text->end - 2] == 0xC2 && bytes[text->end - 1] == 0xA0;
}

// After the start tag of an element that keeps its white space: its text
// goes out as it stands, unwrapped, until FinishElement restores the wrap
// option. A wrap point right after the start tag would break the line
// where the text begins, taking a blank it begins with.
void EnterKeptWhiteSpace(html_output* out, html_lexer* lexer, XmlFrame& frame, const html_node* node) {
  frame.mode |= kPrintPreformatted | (HoldsRawText(node) ? kPrintUnescaped : 0);
  frame.saved_wrap = g_parser_options.wrap;
  if (g_printer.wrap_point >= g_printer.length) g_printer.wrap_point = 0;
  // A start tag that ran past the margin ended its line itself: that line
  // end is the one a reader drops. The reader drops one after the start tag
  // of a script or a style too: a text there that begins with a line end
  // gets one more.
  if (DropsLeadingLineEnd(node) || TextBeginsWith(lexer, node->first_child, '\n')) {
    if (g_printer.length) WriteLineEndToSkip(out, frame.indent);
    else g_printer.unindented = true;
  }
  AddBlankTakenFromStart(lexer, node);
  g_parser_options.wrap = kWrapNever;
}

// An iframe, map or noscript in a pre: a reader folds the blanks of its
// content, so it goes out as inline content outside a pre, where line ends,
// runs of blanks and blanks a reader skips go as references. Nothing is
// wrapped still: the pre put the wrap option off.
void LeaveKeptWhiteSpace(XmlFrame& frame) { frame.mode = (frame.mode & ~kPrintPreformatted) | kPrintInline; }

// The break a reader takes from the end of a body, a cell or a list item,
// written after the content so that the breaks the content ends with stay.
void PrintBreakTakenOnRead(html_output* out, const XmlFrame& frame) {
  html_node br{};
  br.type = SelfClosingTag;
  br.tag = g_tags.br;
  br.element = const_cast<char*>("br");
  if (!frame.mixed) EndOutputLineIfAny(out, frame.content_indent);
  PrintStartTag(out, frame.mode, frame.content_indent, nullptr, &br);
}

// A list item that the trailing-break clean-up emptied (its texts, if any,
// are empty and print as nothing): a reader drops an empty item, so it is
// printed with the break that the reader takes from it again.
bool ReadsBackAsDroppedItem(const html_node* element) {
  if (!g_tags.li || element->tag != g_tags.li) return false;
  for (const html_node* child = element->first_child; child; child = child->next)
    if (child->type != TextNode || child->end > child->start) return false;
  return IsDroppableWhenEmpty(element) != 0;
}

// After an element's content: its end tag, the wrap option put back, and
// the line end before the next sibling.
void FinishElement(html_output* out, html_lexer* lexer, const XmlFrame& frame) {
  if (!frame.element || frame.tagless) return;
  if (LosesTrailingBreakOnRead(frame.element) || ReadsBackAsDroppedItem(frame.element) ||
      EndsInBlankBeforeTakenBreak(lexer, frame.element))
    PrintBreakTakenOnRead(out, frame);
  if (LosesEdgeBlanksOnRead(frame.element) && EndsWithBlankOnRead(lexer, frame.element->last_child)) AddLineChar(' ');
  if (!frame.mixed && !frame.verbatim) EndOutputLineIfAny(out, frame.content_indent);
  PrintEndTag(out, frame.mode, frame.indent, frame.element);
  if (frame.saved_wrap >= 0) g_parser_options.wrap = frame.saved_wrap;
  if (frame.verbatim) return;
  EndOutputLineIfAny(out, frame.indent);
  if (PrintedNext(frame.element)) EndOutputLine(out, frame.indent);
}

// The indent of element-only content. Past a depth the indent stops
// growing, so that the printed size grows with the nesting depth, not with
// its square.
int32_t NestedIndent(int32_t indent) {
  constexpr int32_t kMostIndent = 64;
  return std::max(indent, std::min(indent + g_parser_options.indent_spaces, kMostIndent));
}

}  // namespace

void PrintNodeAsXml(html_output* out, int32_t mode, int32_t indent, html_lexer* lexer, html_node* root) {
  if (!root || !out) return;
  const KeptPrintOptions options;
  const KeptDivChains chains;
  HtmlFrameStack<XmlFrame> frames;
  html_node* node = root;
  for (;;) {
    bool entered = false;
    if (node->type == DocumentNode) {
      frames.Push(XmlFrame{nullptr, indent, indent, mode, true, false, -1});
      entered = true;
    } else if (node != root && PrintsWithoutTags(node)) {
      // Its content goes on as its parent's, in the same mode and indent.
      PrintBlankMovedIn(mode, lexer, node);
      frames.Push(XmlFrame{node, indent, indent, mode, true, true, -1, true});
      entered = true;
    } else if (mode & (kPrintPreformatted | kPrintInline)) {
      // Inside inline content, or content that keeps its white space:
      // nothing but what the text holds ends a line.
      if (node->type == StartTag || node->type == SelfClosingTag) {
        PrintStartTag(out, mode, indent, lexer, node);
        if (mode & kPrintPreformatted) {
          KeepLineEndAfterStartTag(out, indent, lexer, node);
          AddBlankTakenFromStart(lexer, node);  // a textarea in a pre
        }
        if (!PrintsAsEmpty(node)) {
          XmlFrame frame{node, indent, indent, mode, true, true, -1};
          if (!(mode & kPrintPreformatted) && KeepsXmlWhiteSpace(node)) EnterKeptWhiteSpace(out, lexer, frame, node);
          else if (HoldsRawText(node)) frame.mode |= kPrintUnescaped;  // a script inside a pre: read as it stands
          else if ((mode & kPrintPreformatted) && ReadsContentAsBlock(node)) LeaveKeptWhiteSpace(frame);
          frames.Push(frame);
          entered = true;
        }
      } else if (node->type == CommentNode) {
        PrintInlineComment(out, indent, lexer, node);
      } else {
        PrintNonElement(out, mode, indent, lexer, node);
      }
      if (mode & kPrintPreformatted) KeepLineEndAfterComment(out, indent, lexer, node);
    } else if (node->type == CommentNode) {
      EndOutputLineIfAny(out, indent);
      PrintComment(out, 0, lexer, node);
      EndOutputLineIfAny(out, 0);
    } else if (node->type == StartTag || node->type == SelfClosingTag) {
      if (PrintsAsEmpty(node)) {
        EndOutputLineIfAny(out, indent);
        PrintStartTag(out, mode, indent, lexer, node);
        // A start tag that ran past the margin ended its line itself.
        EndOutputLineIfAny(out, indent);
        if (PrintedNext(node)) EndOutputLine(out, indent);
      } else {
        // An emptied list item holds the break it is printed with inline:
        // a line end beside it would be text that a reader keeps.
        XmlFrame frame{node, indent, indent, mode, HoldsInlineContent(lexer, node) || ReadsBackAsDroppedItem(node), false,
                       -1};
        EndOutputLineIfAny(out, indent);
        const bool keeps_white_space = KeepsXmlWhiteSpace(node);
        if (keeps_white_space) {
          // Its text goes out as it stands: no indentation, no wrapping,
          // no line end but those of the text.
          frame.indent = frame.content_indent = 0;
          frame.mixed = true;
        } else if (frame.mixed) {
          frame.mode |= kPrintInline;
        } else {
          frame.content_indent = NestedIndent(indent);
        }
        PrintStartTag(out, mode, frame.indent, lexer, node);
        if (keeps_white_space) {
          EnterKeptWhiteSpace(out, lexer, frame, node);
        } else if (!frame.mixed) {
          EndOutputLine(out, frame.indent);
        }
        if (IsBody(node) && out->insert_text) {
          PrintInsertText(out, lexer);
          out->insert_text[0] = '\0';
          out->insert_text = nullptr;
        }
        frames.Push(frame);
        entered = true;
      }
    } else {
      PrintNonElement(out, mode, indent, lexer, node);
    }
    if (entered && node->first_child) {
      node = node->first_child;
      indent = frames.Top().content_indent;
      mode = frames.Top().mode;
      continue;
    }
    if (entered) FinishElement(out, lexer, frames.Pop());
    // The next node: a sibling, or the end of an element's content.
    for (;;) {
      if (node == root) return;
      if (node->next) {
        node = node->next;
        indent = frames.Top().content_indent;
        mode = frames.Top().mode;
        break;
      }
      node = node->parent;
      FinishElement(out, lexer, frames.Pop());
    }
  }
}
