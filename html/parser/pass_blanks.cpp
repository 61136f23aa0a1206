// Blanks where two texts meet. A reader turns a run of blanks into one, and
// the printer writes neighbouring texts as one run; so where one text ends
// with a blank and the next begins with one, the second blank goes, and a
// printed tree reads back with the same text.
#include "html/parser/lexer.h"
#include "html/parser/node.h"
#include "html/parser/pass_walk.h"
#include "html/parser/passes.h"
#include "html/parser/tree_builder.h"

namespace {

// The nearest element that keeps its white space or reads its content as a
// block decides: an iframe in a pre folds the blanks of its content.
bool InsideKeptWhiteSpace(const html_node* node) {
  for (; node; node = node->parent) {
    if (node->type != StartTag && node->type != SelfClosingTag) continue;
    if (KeepsXmlWhiteSpace(node)) return true;
    if (ReadsContentAsBlock(node)) return false;
  }
  return false;
}

// The nearest text before `node` among its siblings that is not empty,
// when only texts stand between them.
const html_node* PreviousText(const html_node* node) {
  for (const html_node* previous = node->previous; previous && previous->type == TextNode; previous = previous->previous)
    if (previous->end > previous->start) return previous;
  return nullptr;
}

}  // namespace

void JoinAdjacentBlanks(html_lexer* lexer, html_node* document) {
  if (!lexer || !lexer->text || !document) return;
  WalkPreOrder(document, [&](html_node* node) {
    if (node->type != TextNode || node->end <= node->start || lexer->text[node->start] != ' ') return;
    const html_node* previous = PreviousText(node);
    if (!previous || lexer->text[previous->end - 1] != ' ' || InsideKeptWhiteSpace(node->parent)) return;
    ++node->start;
  });
}
