// The XML printer: a tree, or any subtree, as XML. Element-only content
// goes on lines of its own, indented; mixed content stays inline. The
// content of an element that keeps its white space (pre, script, style,
// xml:space="preserve") goes out as it stands: no line is ended, broken or
// indented inside it, since every line end there would be content.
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
  bool verbatim;        // printed inside content that keeps its white space
  int32_t saved_wrap;   // the wrap option to restore at its end; -1: none
};

bool IsBody(const html_node* node) {
  if (g_tags.body && node->tag == g_tags.body) return true;
  return node->element && CompareNoCase(node->element, "body") == 0;
}

bool HasTextChild(const html_node* node) {
  for (const html_node* child = node->first_child; child; child = child->next)
    if (child->type == TextNode) return true;
  return false;
}

bool PrintsAsEmpty(const html_node* node) {
  return node->type == SelfClosingTag || (node->tag && (node->tag->model & kModelEmpty));
}

// A reader drops a line end right after the start tag of these, so one
// written there keeps a line end the content begins with.
bool DropsLeadingLineEnd(const html_node* node) { return node->tag && node->tag->build == BuildPreformattedContent; }

// After an element's content: steps g and h.
void FinishElement(html_output* out, const XmlFrame& frame) {
  if (!frame.element) return;
  if (frame.verbatim) {
    PrintEndTag(out, frame.mode, frame.indent, frame.element);
    return;
  }
  if (!frame.mixed) EndOutputLineIfAny(out, frame.content_indent);
  PrintEndTag(out, frame.mode, frame.indent, frame.element);
  if (frame.saved_wrap >= 0) g_parser_options.wrap = frame.saved_wrap;
  EndOutputLineIfAny(out, frame.indent);
  if (frame.element->next) EndOutputLine(out, frame.indent);
}

}  // namespace

void PrintNodeAsXml(html_output* out, int32_t mode, int32_t indent, html_lexer* lexer, html_node* root) {
  if (!root || !out) return;
  HtmlFrameStack<XmlFrame> frames;
  html_node* node = root;
  for (;;) {
    bool entered = false;
    if (node->type == DocumentNode) {
      frames.Push(XmlFrame{nullptr, indent, indent, mode, true, false, -1});
      entered = true;
    } else if (mode & kPrintPreformatted) {
      // Inside content that keeps its white space: everything inline.
      if (node->type == StartTag || node->type == SelfClosingTag) {
        PrintStartTag(out, mode, indent, lexer, node);
        if (!PrintsAsEmpty(node)) {
          frames.Push(XmlFrame{node, indent, indent, mode, true, true, -1});
          entered = true;
        }
      } else if (node->type == CommentNode) {
        PrintComment(out, indent, lexer, node);
      } else {
        PrintNonElement(out, mode, indent, lexer, node);
      }
    } else if (node->type == CommentNode) {
      EndOutputLineIfAny(out, indent);
      PrintComment(out, 0, lexer, node);
      EndOutputLineIfAny(out, 0);
    } else if (node->type == StartTag || node->type == SelfClosingTag) {
      if (PrintsAsEmpty(node)) {
        EndOutputLineIfAny(out, indent);
        PrintStartTag(out, mode, indent, lexer, node);
        EndOutputLine(out, indent);
        if (node->next) EndOutputLine(out, indent);
      } else {
        XmlFrame frame{node, indent, indent, mode, HasTextChild(node), false, -1};
        EndOutputLineIfAny(out, indent);
        const bool keeps_white_space = KeepsXmlWhiteSpace(node);
        if (keeps_white_space) {
          // Its text goes out as it stands: no indentation, no wrapping,
          // no line end but those of the text.
          frame.indent = frame.content_indent = 0;
          frame.mixed = true;
          frame.mode |= kPrintPreformatted;
          frame.saved_wrap = g_parser_options.wrap;
        } else {
          frame.content_indent = frame.mixed ? indent : indent + g_parser_options.indent_spaces;
        }
        PrintStartTag(out, mode, frame.indent, lexer, node);
        if (keeps_white_space) {
          if (DropsLeadingLineEnd(node)) EndOutputLine(out, 0);
          g_parser_options.wrap = kWrapNever;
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
    if (entered) FinishElement(out, frames.Pop());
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
      FinishElement(out, frames.Pop());
    }
  }
}
