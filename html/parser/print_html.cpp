// The HTML pretty-printer: a tree as indented HTML under the parser's HTML
// output options (indent, smart indent, hide-endtags, break-before-br,
// split into slides).
#include "html/parser/frame_stack.h"
#include "html/parser/lexer.h"
#include "html/parser/node.h"
#include "html/parser/options.h"
#include "html/parser/output.h"
#include "html/parser/passes.h"
#include "html/parser/printer.h"
#include "html/parser/tags.h"
#include "html/parser/tree_builder.h"

namespace {

// Settled on entry and read again by LeaveElement, so that the tags left out at the start of a
// font or nobr are left out at its end too.
enum class HtmlContent : int32_t {
  kDocument,      // the document node's children
  kRaw,           // pre-like, script and style: at indent 0, unescaped for the last two
  kInline,        // inline element (or a font or nobr printed without tags)
  kInlineBare,    // its tags left out (the clean option)
  kBlock,         // any other element
};

// What the walk needs once it is below or past an element: PrintNodeAsHtml takes child_indent and
// mode from it for each child, and LeaveElement prints the end tag at indent.
struct HtmlFrame {
  html_node* element;
  HtmlContent content;
  int32_t indent;
  int32_t child_indent;
  int32_t mode;          // the children's mode
  bool indents;          // IndentsContent of the element
  bool start_hidden;
};

bool Has(const html_node* node, uint32_t bits) { return node && node->tag && (node->tag->model & bits); }
bool Is(const html_node* node, const html_tag* tag) { return node && tag && node->tag == tag; }

bool IsEmptyElement(const html_node* node) { return node->type == SelfClosingTag || Has(node, kModelEmpty); }

bool IsRawElement(const html_node* node) {
  return (node->tag && node->tag->build == BuildPreformattedContent) || HoldsRawText(node);
}

// Tags whose start tag is followed by a line of its own (and whose end tag
// is printed on one) even without indented content.
bool EndsItsLine(const html_node* node) {
  return Has(node, kModelHtml) || Is(node, g_tags.noframes) || (Has(node, kModelHead) && !Is(node, g_tags.title));
}

bool HidesEndTag(const html_node* node) { return g_parser_options.hide_endtags && Has(node, kModelOptionalEnd); }

int32_t ExtraIndent() { return g_parser_options.indent ? g_parser_options.indent_spaces : 0; }

void PrintEmptyElement(html_output* out, int32_t mode, int32_t indent, html_lexer* lexer, html_node* node) {
  const parser_options& o = g_parser_options;
  if (!Has(node, kModelInline)) EndOutputLineIfAny(out, indent);
  // In a run of br elements only the first gets the line end before it, and a br that is the first
  // child gets none.
  if (Is(node, g_tags.br) && node->previous && !Is(node->previous, g_tags.br) && o.break_before_br)
    EndOutputLine(out, indent);
  if (o.clean && Is(node, g_tags.wbr)) PrintChar(lexer, ' ', mode);
  else PrintStartTag(out, mode, indent, lexer, node);
  if (Is(node, g_tags.param) || Is(node, g_tags.area)) EndOutputLineIfAny(out, indent);
  else if (Is(node, g_tags.br) || Is(node, g_tags.hr)) EndOutputLine(out, indent);
}

// Before a child of a block element: a blank line before a block that
// follows text, when the indent option is clear.
void BeforeBlockChild(html_output* out, const html_node* child, int32_t indent) {
  if (g_parser_options.indent || !Has(child, kModelBlock) || !child->previous || child->previous->type != TextNode)
    return;
  EndOutputLine(out, indent);
  EndOutputLine(out, indent);
}

HtmlFrame EnterElement(html_output* out, int32_t mode, int32_t indent, html_lexer* lexer, html_node* node) {
  const parser_options& o = g_parser_options;
  HtmlFrame frame{node, HtmlContent::kBlock, indent, indent, mode, IndentsContent(node) != 0, false};
  // Raw is tested before inline, so an element that is both is still printed at indent 0 with its
  // content kept.
  if (IsRawElement(node)) {
    frame.content = HtmlContent::kRaw;
    EndOutputLineIfAny(out, indent);
    EndOutputLineIfAny(out, 0);
    PrintStartTag(out, mode, 0, lexer, node);
    EndOutputLine(out, 0);
    // Spaces put before a line of a pre would become part of its text, so the content and the end
    // tag both stay at 0.
    frame.indent = frame.child_indent = 0;
    frame.mode = mode | kPrintPreformatted | kPrintNoWrap | (HoldsRawText(node) ? kPrintUnescaped : 0);
    return frame;
  }
  if (Has(node, kModelInline)) {
    if (o.clean && (Is(node, g_tags.font) || Is(node, g_tags.nobr))) {
      frame.content = HtmlContent::kInlineBare;
      if (Is(node, g_tags.nobr)) frame.mode |= kPrintNoWrap;
      return frame;
    }
    frame.content = HtmlContent::kInline;
    PrintStartTag(out, mode, indent, lexer, node);
    if (frame.indents) {
      EndOutputLineIfAny(out, indent);
      frame.child_indent = indent + o.indent_spaces;
    }
    return frame;
  }
  EndOutputLineIfAny(out, indent);
  if (o.smart_indent && node->previous) EndOutputLine(out, indent);
  frame.start_hidden = o.hide_endtags && Has(node, kModelOptionalStart);
  if (!frame.start_hidden) {
    PrintStartTag(out, mode, indent, lexer, node);
    if (frame.indents) EndOutputLineIfAny(out, indent);
    else if (EndsItsLine(node)) EndOutputLine(out, indent);
  }
  if (frame.indents) frame.child_indent = indent + o.indent_spaces;
  return frame;
}

// Runs once for each frame popped, after the element's content. It goes by the indents in the
// frame, since the walk's own indent may by then be that of the content.
void LeaveElement(html_output* out, const HtmlFrame& frame) {
  const parser_options& o = g_parser_options;
  html_node* node = frame.element;
  switch (frame.content) {
    case HtmlContent::kDocument:
    case HtmlContent::kInlineBare: return;
    case HtmlContent::kRaw:
      EndOutputLineIfAny(out, 0);
      PrintEndTag(out, frame.mode, 0, node);
      EndOutputLine(out, 0);
      if (!o.indent && node->next) EndOutputLine(out, 0);
      return;
    case HtmlContent::kInline:
      if (frame.indents) {
        EndOutputLineIfAny(out, frame.child_indent);
        EndOutputLineIfAny(out, frame.indent);
      }
      PrintEndTag(out, frame.mode, frame.indent, node);
      return;
    case HtmlContent::kBlock: break;
  }
  const bool hidden = HidesEndTag(node);
  // Where the content was indented, its last line is ended even if the end tag is hidden.
  // Otherwise a hidden end tag prints nothing here, and what follows decides about the line.
  if (frame.indents || (!o.hide_endtags && EndsItsLine(node))) {
    EndOutputLineIfAny(out, frame.indent + ExtraIndent());
    if (!hidden) {
      PrintEndTag(out, frame.mode, frame.indent, node);
      EndOutputLine(out, frame.indent);
    }
  } else if (!hidden) {
    PrintEndTag(out, frame.mode, frame.indent, node);
    EndOutputLine(out, frame.indent);
  }
  if (!o.indent && !o.hide_endtags && node->next && Has(node, kModelBlock | kModelList | kModelDefList | kModelTable))
    EndOutputLine(out, frame.indent);
}

}  // namespace

// With smart indent, a kModelNoIndent element that has children is settled by them alone: one
// block among its direct children gives 1, only text or inline children give 0. Headings, p and
// title then give 0. What is left goes by the last test: elements that are not inline indent,
// inline ones only as a field, an object or a map.
int IndentsContent(const html_node* node) {
  const parser_options& o = g_parser_options;
  if (!o.indent || !node || !node->tag) return 0;
  const uint32_t model = node->tag->model;
  if (o.smart_indent) {
    if (node->first_child && (model & kModelNoIndent)) {
      for (const html_node* child = node->first_child; child; child = child->next)
        if (Has(child, kModelBlock)) return 1;
      return 0;
    }
    if ((model & kModelHeading) || Is(node, g_tags.p) || Is(node, g_tags.title)) return 0;
  }
  if ((model & (kModelField | kModelObject)) || Is(node, g_tags.map) || !(model & kModelInline)) return 1;
  return 0;
}

// Walks the tree depth first with a stack of frames in place of recursion, so deep nesting does
// not use up the call stack. When a node below the root is about to be printed, the top frame is
// its parent's, and indent and mode are those of the parent's content. Siblings of the root are
// not printed.
void PrintNodeAsHtml(html_output* out, int32_t mode, int32_t indent, html_lexer* lexer, html_node* root) {
  if (!root || !out) return;
  const KeptPrintOptions options;
  // A print started inside this one finds the memo already in g_printer and shares it. It lasts
  // until the outer print ends, so the div chains must not change before then.
  const KeptDivChains chains;
  HtmlFrameStack<HtmlFrame> frames;
  html_node* node = root;
  for (;;) {
    bool entered = false;
    if (!frames.Empty() && frames.Top().content == HtmlContent::kBlock) BeforeBlockChild(out, node, indent);
    if (node->type == DocumentNode) {
      frames.Push(HtmlFrame{node, HtmlContent::kDocument, indent, indent, mode, false, false});
      entered = true;
    } else if (node->type == CommentNode) {
      PrintComment(out, indent, lexer, node);
    } else if (node->type == StartTag || node->type == SelfClosingTag) {
      if (IsEmptyElement(node)) {
        PrintEmptyElement(out, mode, indent, lexer, node);
      } else {
        frames.Push(EnterElement(out, mode, indent, lexer, node));
        entered = true;
        if (Is(node, g_tags.body) && g_parser_options.split && WritingSlides()) {
          // The slide writer prints the body's content itself.
          PrintSlidePage(out, mode, indent + ExtraIndent(), lexer);
          // The frame is popped here and entered is cleared, so the walk passes over the body's
          // children and goes on after it.
          LeaveElement(out, frames.Pop());
          entered = false;
        }
      }
    } else {
      PrintNonElement(out, mode, indent, lexer, node);
    }
    if (entered && node->first_child) {
      node = node->first_child;
      indent = frames.Top().child_indent;
      mode = frames.Top().mode;
      continue;
    }
    if (entered) LeaveElement(out, frames.Pop());
    for (;;) {
      // Tested before the siblings: at the root the stack is empty, so there is no top frame to
      // read.
      if (node == root) return;
      if (node->next) {
        node = node->next;
        indent = frames.Top().child_indent;
        mode = frames.Top().mode;
        break;
      }
      // The last child is done, so its parent closes, and the loop then asks the same of the
      // parent: after the text of a lone li in a ul, the li closes, then the ul.
      node = node->parent;
      LeaveElement(out, frames.Pop());
    }
  }
}
