// The clean-up passes that reshape a parsed HTML tree before the import
// walks it: structural passes, the clean-up of HTML saved by a word
// processor, and the restyling of presentational markup; the order in
// which each kind of import runs them; and the small tree operations they
// share. Every pass walks without recursion.
#pragma once
#include <cstdint>

struct html_lexer;
struct html_node;

// Shared tree operations.
// The node's children take its place (continue-with: the first of them),
// or, without children, the node leaves the list (continue-with: its former
// next sibling); the node alone is freed.
void ReplaceElementByContent(html_node* node, html_node** continue_with);
// The node's only child is replaced by that child's children.
void AbsorbOnlyChild(html_node* node);
// Points the node's neighbours (or its parent's first and last child) and
// its children's parent links at it.
void RelinkNode(html_node* node);
int HasSingleChild(const html_node* node);
int IsElementNode(const html_node* node);
html_node* GetBodyElement(const html_node* document);
html_node* LocateHeadElement(const html_node* document);
void DiscardNodeChildren(html_node* node);
// A br element, or a text node with an empty text.
bool IsBreakLike(const html_node* node);

// Structural passes: each takes the first node of a sibling list and works
// on that list and everything below it.
void UnwrapNestedEmphasis(html_node* first);
void UnwrapBareDivs(html_lexer* lexer, html_node* first);
void ListsToBlockquotes(html_node* first);
void IndentBlockquotesAsDivs(html_node* first);
void UseLogicalEmphasis(html_node* first);
void UnwrapRowGroups(html_node* first);
void TrimTrailingBreaks(html_lexer* lexer, html_node* first);
// Whether TrimTrailingBreaks, reading the element's content as it stands,
// would take a break from its end (empty texts are passed over, since they
// print as nothing): a printer writes one break more there, so that what it
// prints reads back with the breaks the element holds.
bool LosesTrailingBreakOnRead(const html_node* element);
void ClampRowSpans(html_lexer* lexer, html_node* first);
void DropInputAndFormElements(html_lexer* lexer, html_node* first);

// HTML saved as a web page by a word processor.
int IsWordHtmlDocument(const html_node* document);
void DropConditionalSections(html_lexer* lexer, html_node* first);
// Removes the section and everything up to its matching "endif" section;
// returns the node after it, or null. A section without a matching "endif"
// in its list is removed alone (the rest of the list stays).
html_node* PruneConditionalSection(html_lexer* lexer, html_node* section);
void CleanWordHtml(html_lexer* lexer, html_node* first);
html_node* StripSpanElement(html_lexer* lexer, html_node* span);
void PurgeWordAttributes(html_node* node);
void NormalizeNoBreakSpaces(html_lexer* lexer, html_node* first);

// UTF-8 of the lexer's buffer and of the printer. DecodeUtf8Char reads one
// sequence (its length taken from the first byte) and returns the number of
// bytes after the first; a sequence that `end` or a byte that is no
// continuation byte cuts short reads as U+FFFD over the continuation bytes
// before the cut.
uint32_t DecodeUtf8Char(const uint8_t* bytes, const uint8_t* end, uint32_t* code_point);
// Writes the code point (up to five bytes) and returns the position after it.
uint8_t* EncodeUtf8Char(uint8_t* destination, uint32_t code_point);

// Restyling of presentational markup (the clean and drop-font-tags options).
void RestyleDocumentTree(html_lexer* lexer, html_node* document);
html_node* CleanSubtree(html_lexer* lexer, html_node* node);
html_node* ApplyCleanRules(html_lexer* lexer, html_node* node);
int ListToIndentedDiv(html_lexer* lexer, html_node* node, html_node** continuation);
int FlattenNestedList(html_lexer* lexer, html_node* node, html_node** continuation);
int ConvertCenterElement(html_lexer* lexer, html_node* node, html_node** continuation);
int MergeNestedDivs(html_lexer* lexer, html_node* node, html_node** continuation);
int MergeAdjacentSpans(html_lexer* lexer, html_node* node, html_node** continuation);
int MoveChildStylesToBlock(html_lexer* lexer, html_node* node, html_node** continuation);
int MoveChildStylesToInline(html_lexer* lexer, html_node* node, html_node** continuation);
int ConvertFontToSpan(html_lexer* lexer, html_node* node, html_node** continuation);
int AbsorbFollowingSpace(html_lexer* lexer, html_node* node, html_node** continuation);
void ConvertStylesToClasses(html_lexer* lexer, html_node* node);
void StyleToClass(html_lexer* lexer, html_node* node);
const char* FindOrAddStyleClass(html_lexer* lexer, const char* tag_name, const char* declarations);
char* NewStyleClassName();
void AddGeneratedStyleElement(html_lexer* lexer, html_node* document);
int BodyHasNoLayoutAttributes(html_lexer* lexer, html_node* document);
void WriteBodyStyleRules(html_lexer* lexer, html_node* body);
void WriteColorRule(html_lexer* lexer, const char* selector, const char* value);
// The next generated class number (1 when the library is loaded; never
// reset), for tests.
uint32_t NextStyleClassNumber();

// Where a text ending with a blank meets one beginning with a blank, the
// second loses it (outside content that keeps its white space).
void JoinAdjacentBlanks(html_lexer* lexer, html_node* document);

// The kinds of import, each with its own order of passes.
enum html_import_kind : int32_t {
  kImportMemoryText = 0,
  kImportRichText = 1,
  kImportFile = 2,
};
// Runs the kind's passes on the document node (nothing for XML input).
// Returns 1 when a memory text import is to be marked as Word HTML.
int RunCleanupPasses(html_lexer* lexer, html_node* document, int32_t kind);
// Called with the document after each pass that ran (null: none), so that
// the tree can be checked between passes.
using CleanupPassObserver = void (*)(const html_node* document);
void SetCleanupPassObserver(CleanupPassObserver observer);
