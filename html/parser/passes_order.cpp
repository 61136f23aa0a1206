// The order in which each kind of import runs the clean-up passes on a
// tree built from HTML (a tree built as XML gets none).
#include <atomic>

#include "html/parser/options.h"
#include "html/parser/passes.h"

namespace {

// A checking harness's observer, set before it parses; every parse on every
// thread reads it, so it is one atomic word.
std::atomic<CleanupPassObserver> g_pass_observer{nullptr};

void PassDone(html_node* document) {
  if (const CleanupPassObserver observer = g_pass_observer.load(std::memory_order_acquire)) observer(document);
}

}  // namespace

void SetCleanupPassObserver(CleanupPassObserver observer) {
  g_pass_observer.store(observer, std::memory_order_release);
}

int RunCleanupPasses(html_lexer* lexer, html_node* document, int32_t kind) {
  if (!document || g_parser_options.input_xml) return 0;
  const parser_options& o = g_parser_options;
  UnwrapNestedEmphasis(document);
  PassDone(document);
  if (kind == kImportMemoryText) {
    UnwrapBareDivs(lexer, document);
    PassDone(document);
  }
  ListsToBlockquotes(document);
  PassDone(document);
  IndentBlockquotesAsDivs(document);
  PassDone(document);
  if (o.logical_emphasis) {
    UseLogicalEmphasis(document);
    PassDone(document);
  }
  const int word_html = IsWordHtmlDocument(document);
  if (o.word_2000 && word_html) {
    if (kind != kImportFile) {
      DropConditionalSections(lexer, document);
      PassDone(document);
    }
    CleanWordHtml(lexer, document);
    PassDone(document);
  }
  UnwrapRowGroups(document);
  PassDone(document);
  TrimTrailingBreaks(lexer, document);
  PassDone(document);
  if (kind == kImportFile) {
    ClampRowSpans(lexer, document);
    PassDone(document);
    DropInputAndFormElements(lexer, document);
    PassDone(document);
  }
  if (o.clean || o.drop_font_tags) {
    RestyleDocumentTree(lexer, document);
    PassDone(document);
  }
  JoinAdjacentBlanks(lexer, document);
  PassDone(document);
  return kind == kImportMemoryText ? word_html : 0;
}
