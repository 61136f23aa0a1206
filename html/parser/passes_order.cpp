// The order in which each kind of import runs the clean-up passes on a
// tree built from HTML (a tree built as XML gets none).
#include "html/parser/options.h"
#include "html/parser/passes.h"

int RunCleanupPasses(html_lexer* lexer, html_node* document, int32_t kind) {
  if (!document || g_parser_options.input_xml) return 0;
  const parser_options& o = g_parser_options;
  UnwrapNestedEmphasis(document);
  if (kind == kImportMemoryText) UnwrapBareDivs(document);
  ListsToBlockquotes(document);
  IndentBlockquotesAsDivs(document);
  if (o.logical_emphasis) UseLogicalEmphasis(document);
  const int word_html = IsWordHtmlDocument(document);
  if (o.word_2000 && word_html) {
    if (kind != kImportFile) DropConditionalSections(lexer, document);
    CleanWordHtml(lexer, document);
  }
  UnwrapRowGroups(document);
  TrimTrailingBreaks(lexer, document);
  if (kind == kImportFile) {
    ClampRowSpans(lexer, document);
    DropInputAndFormElements(lexer, document);
  }
  if (o.clean || o.drop_font_tags) RestyleDocumentTree(lexer, document);
  return kind == kImportMemoryText ? word_html : 0;
}
