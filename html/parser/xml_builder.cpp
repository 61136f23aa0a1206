// The tree of XML input: generic elements, names kept as written, an
// element ends at the end tag with exactly its name, nothing implied.
#include <initializer_list>

#include "html/parser/attributes.h"
#include "html/parser/build_common.h"
#include "html/parser/doctype.h"
#include "html/parser/memory.h"
#include "html/parser/options.h"
#include "html/parser/strings.h"

namespace {

// Builds the node tree of XML input from the lexer's tokens. BuildXmlDocumentTree takes the top
// level and hands each start tag to RunBuild, which drives StepXmlElement. That step reads tokens
// until it meets a child element, asks for the child to be built, and later resumes at
// kAppendChild to link it in. The white space mode travels down with each request, and the edges
// of the text are trimmed once an element's content is complete.
enum : int32_t { kLoop = 1, kAppendChild };

bool IsXslText(const html_node* element) { return element->element && CompareNoCase(element->element, "xsl:text") == 0; }

// Outside preformatted content an element's text loses one blank at each end.
void TrimXmlEdges(html_lexer* lexer, html_node* element) {
  // Only the offsets into the lexer's text move: a node over " a " from 0 to 3 ends up covering 1
  // to 2.
  html_node* first = element->first_child;
  if (first && first->type == TextNode && first->end > first->start && lexer->text[first->start] == ' ') {
    ++first->start;
    if (first->end <= first->start) RemoveAndFreeNode(first);
  }
  // Read after the first trim, which may have removed the only child, a lone blank.
  html_node* last = element->last_child;
  if (last && last->type == TextNode && last->end > last->start && lexer->text[last->end - 1] == ' ') {
    --last->end;
    if (last->end <= last->start) RemoveAndFreeNode(last);
  }
}

}  // namespace

// An xml:space attribute decides alone, so "default" on a pre element gives false; the element's
// name counts only without one.
bool KeepsXmlWhiteSpace(const html_node* element) {
  for (const html_attribute* record = element->attributes; record; record = record->next) {
    if (record->name && HtmlStrCmp(record->name, "xml:space") == 0)
      return record->value && HtmlStrCmp(record->value, "preserve") == 0;
  }
  if (!element->element) return false;
  for (const char* name : {"pre", "script", "style", "textarea", "xsl:text"}) {
    if (CompareNoCase(element->element, name) == 0) return true;
  }
  const html_tag* entry = LookupTag(element->element);
  return entry && entry->build == BuildPreformattedContent;
}

bool ReadsContentAsBlock(const html_node* element) {
  return element->tag && element->tag->build == BuildBlockContent;
}

// frame.held: the child being built, appended once it is built.
Step StepXmlElement(html_lexer* lexer, build_frame& frame, build_request& request) {
  html_node* element = frame.element;
  if (frame.phase == kPhaseStart) {
    if (IsXslText(element)) return Step::kFinished;
    // The mode is only ever switched on here, so descendants inherit preserved white space
    // whatever their own xml:space says.
    if (KeepsXmlWhiteSpace(element)) frame.mode = kPreformatted;
  } else if (frame.phase == kAppendChild) {
    AppendChildNode(element, frame.held);
  }
  frame.phase = kLoop;
  for (;;) {
    html_node* node = ReadNextToken(lexer, frame.mode);
    // Input that ends early keeps the content read so far and leaves closed unset.
    if (!node) break;
    if (IsEndTag(node)) {
      if (HtmlStrCmp(node->element, element->element) == 0) {
        DestroyNodeList(node);
        element->closed = 1;
        break;
      }
      ReportError(lexer, element, node, kErrorUnexpectedEndTag);
      DestroyNodeList(node);
      continue;
    }
    if (node->type == StartTag) {
      // The child is held, not yet linked, while its own content is built.
      frame.held = node;
      return BuildChild(frame, request, node, frame.mode, kAppendChild, StepXmlElement);
    }
    AppendChildNode(element, node);
  }
  if (frame.mode != kPreformatted) TrimXmlEdges(lexer, element);
  return Step::kFinished;
}

void BuildXmlElementContent(html_lexer* lexer, html_node* element, int32_t mode) {
  RunBuild(lexer, element, mode, StepXmlElement);
}

html_node* BuildXmlDocumentTree(html_lexer* lexer) {
  html_node* document = AllocateNode();
  document->type = DocumentNode;
  // Set in the shared options before the first token is read, and still set on return.
  g_parser_options.input_xml = 1;
  html_node* doctype = nullptr;
  for (;;) {
    html_node* node = ReadNextToken(lexer, kIgnoreWhitespace);
    if (!node) break;
    if (IsEndTag(node)) {
      DiscardToken(lexer, document, node, kUnexpectedEndTag);
      continue;
    }
    if (AppendNonElementNode(document, node)) continue;
    if (node->type == DoctypeNode) {
      // The first doctype wins; later ones are reported and discarded.
      if (doctype) {
        DiscardToken(lexer, document, node, kDiscardingUnexpected);
      } else {
        AppendChildNode(document, node);
        doctype = node;
      }
      continue;
    }
    if (node->type == StartTag) {
      // Linked before its content is built, unlike nested children, which are linked afterwards.
      AppendChildNode(document, node);
      BuildXmlElementContent(lexer, node, kIgnoreWhitespace);
      continue;
    }
    DestroyNodeList(node);  // text and self-closing elements at the top
  }
  if (doctype && !DoctypeKeywordsWellCased(lexer->text + doctype->start, doctype->end - doctype->start))
    ReportElementProblem(lexer, document, doctype, kDtdNotUpperCase);
  if (g_parser_options.add_xml_decl) EnsureXmlDeclaration(lexer, document);
  return document;
}
