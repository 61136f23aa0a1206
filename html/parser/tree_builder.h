// The tree builders: HTML tokens into a well-formed tree (one routine per
// kind of content, named by the tag dictionary) and XML tokens into a tree
// of generic elements. The routines run over frames on the parser's heap
// (build_engine.h), so nesting depth uses no stack.
#pragma once
#include <cstdint>

struct html_lexer;
struct html_node;
struct html_tag;

// The document node of a parsed HTML input.
html_node* BuildDocumentTree(html_lexer* lexer);
// Nothing for an empty tag (after blank cleared) or a self-closing one;
// clears pending space for a tag that is not inline; otherwise the tag's
// routine in `mode`.
void BuildElementContent(html_lexer* lexer, html_node* element, int32_t mode);

void BuildHtmlContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildHeadContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildTitleContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildScriptContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildBodyContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildFramesetContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildNoFramesContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildBlockContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildInlineContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildListContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildDefinitionListContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildPreformattedContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildTableContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildColumnGroupContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildRowGroupContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildRowContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildSelectContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildTextOnlyContent(html_lexer* lexer, html_node* element, int32_t mode);
void BuildOptionGroupContent(html_lexer* lexer, html_node* element, int32_t mode);

// Helpers the routines share.
// Appends a comment, instruction, section or server block: 1; else 0.
int AppendNonElementNode(html_node* parent, html_node* node);
// A doctype met inside the document goes before its html element (or,
// when the document has one already, is dropped).
void RelocateDoctypeNode(html_lexer* lexer, html_node* element, html_node* doctype);
// A head element met elsewhere: appended to the head and returned for the
// caller to build; other nodes are reported and freed (null).
html_node* RelocateToHead(html_lexer* lexer, html_node* element, html_node* node);
void ReplaceNodeTag(html_lexer* lexer, html_node* node, const html_tag* tag);
void HoistLeadingSpace(html_lexer* lexer, html_node* element, html_node* text);
// Content whose blanks fold: a text read right after text that ends in a
// blank (a dropped element stood between) loses its leading blank, as one
// text would. Answers whether anything of the text is left.
bool FoldsBlankAfterText(const html_lexer* lexer, const html_node* element, html_node* text);
// Whether TrimEdgeBlanks moves a blank that begins the element's content in
// front of the element (an inline element that holds content, not a form
// field, not one whose text keeps its blanks).
bool HoistsLeadingBlank(const html_node* element);
void TrimEdgeBlanks(html_lexer* lexer, html_node* element, bool ends_at_br = false);
void DropTrailingBlank(html_lexer* lexer, html_node* element, html_node* text, bool ends_at_br);
void DiscardEmptyElement(html_lexer* lexer, html_node* element);
int IsDroppableEmptyElement(const html_lexer* lexer, const html_node* node);
// Whether the element would be dropped were it empty (its children are not
// looked at). Given the lexer, a lone blank at its parent's start, which the
// parent's end trims, does not count among its siblings.
int IsDroppableWhenEmpty(const html_node* node, const html_lexer* lexer = nullptr);
// A b or i right inside one of its own kind, which the clean-up unwraps.
bool IsEmphasisInItsOwnKind(const html_node* node, const html_node* parent);
void AddCellToEmptyRow(html_lexer* lexer, html_node* row);

// The name and id agreement of a and map elements (called by their
// attribute checkers).
void MatchAnchorNameAndId(html_lexer* lexer, html_node* element);

// XML input: every element gets the generic XML tag and ends at the end
// tag with exactly its name.
html_node* BuildXmlDocumentTree(html_lexer* lexer);
void BuildXmlElementContent(html_lexer* lexer, html_node* element, int32_t mode);
// Whether the element's white space goes through unchanged.
bool KeepsXmlWhiteSpace(const html_node* element);
// Whether the element reads its content as a block does, its blanks
// folding, wherever it stands: an iframe, map or noscript in a pre too.
bool ReadsContentAsBlock(const html_node* element);

// 0 at the start of html, 1 after the body's end tag, 2 once content after
// it was reported (one parse at a time).
extern thread_local int32_t g_after_body;
