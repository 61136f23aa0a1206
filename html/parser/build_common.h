// What the tree builder's steps ask of tokens, shared by their files.
#pragma once
#include <cstdint>

#include "html/parser/build_engine.h"
#include "html/parser/lexer.h"
#include "html/parser/messages.h"
#include "html/parser/node.h"
#include "html/parser/tags.h"
#include "html/parser/tree_builder.h"

inline uint32_t ModelOf(const html_node* node) { return node && node->tag ? node->tag->model : 0; }
inline bool HasModel(const html_node* node, uint32_t bits) { return (ModelOf(node) & bits) != 0; }
// A start tag; a self-closing one counts too (its element gets no content).
inline bool IsStartLike(const html_node* node) { return node->type == StartTag || node->type == SelfClosingTag; }
inline bool IsEndTag(const html_node* node) { return node->type == CloseTag; }
inline bool IsText(const html_node* node) { return node->type == TextNode; }
inline bool IsElementToken(const html_node* node) { return IsStartLike(node) || IsEndTag(node); }
inline bool IsTag(const html_node* node, const html_tag* tag) { return node->tag && node->tag == tag; }
inline bool IsStartOf(const html_node* node, const html_tag* tag) { return IsStartLike(node) && IsTag(node, tag); }
inline bool IsEndOf(const html_node* node, const html_tag* tag) { return IsEndTag(node) && IsTag(node, tag); }
// The element's own end tag (also of the tag it had before it was retagged).
inline bool ClosesElement(const html_node* node, const html_node* element) {
  return IsEndTag(node) && node->tag && (node->tag == element->tag || node->tag == element->earlier_tag);
}
inline bool EndsAncestor(const html_node* node, const html_node* element) {
  return IsEndTag(node) && node->tag && HasAncestorWithTag(element, node->tag);
}
inline constexpr uint32_t kModelTableParts = kModelTable | kModelRowGroup | kModelRow;

// Reporting and dropping a token.
void DiscardToken(html_lexer* lexer, html_node* element, html_node* node, int32_t code);
// An element token without dictionary entry: dropped with warning 3.
bool DropsUnknownElement(html_lexer* lexer, html_node* element, html_node* node);
// The token is handed back to be read by the caller's caller.
inline void HandBack(html_lexer* lexer) { PushBackToken(lexer); }
// A text of exactly one space.
bool IsSingleSpace(const html_lexer* lexer, const html_node* text);
// An a start tag without attributes is neither link nor anchor: it is
// dropped where it starts, and its content stands in its parent's place.
// So is one whose attributes are all server code where the page is read
// to be printed as XML, which leaves them out: the page read back from the
// print meets its content alone, and a reader's rules on nesting then see
// no anchor between that content and the elements around it.
bool IsBareAnchor(const html_node* node);
// Before the first content (`node`) that an element reads on with after a
// block put beside it: when the frame's `flag` is set (it is cleared), the
// inline elements left open come first as copies, the node waiting behind
// them (true).
bool ReopensInlineBefore(html_lexer* lexer, build_frame& frame, int32_t flag, html_node* node);
// A start tag of the body's own kind (html, head, body, frameset) met in
// the body: its attributes go to an implied body (when `body` is one) that
// has none; the tag goes.
void DropDocumentTag(html_node* body, html_node* node);
// A p end tag (or stray p) as a br and a second, implied br after it.
void AppendTwoBreaks(html_lexer* lexer, html_node* parent, html_node* node);
// Retags an element node to br without a report (p in pre, dt and the like).
void RetagAsBreak(html_node* node);
// An implied element made in place of a token that is handed back.
html_node* ImpliedFor(html_lexer* lexer, const char* name);
// Comments and the like appended, a doctype moved before html, an unknown
// element dropped: true when the token was placed so.
bool PlacesOtherToken(html_lexer* lexer, html_node* element, html_node* node);
// An end tag of form met in a list or a table.
bool DropsFormEnd(html_lexer* lexer, html_node* element, html_node* node);
// A param or an area in the content of an element the block routine builds
// stays there: a param where it fits (an object, an applet), an area in a map.
bool BlockKeepsParamOrArea(const html_node* element, const html_node* node);
// A param or an area that the routine of `parent` drops where it reads it:
// the body drops a param, a block what it does not keep.
bool DropsParamOrArea(const html_node* parent, const html_node* node);
// The element's content is read by the block routine: its tag's routine,
// or a noframes inside the body, which holds body content.
bool BuiltAsBlock(const html_node* element);
