// The printer: writes a node tree, or any subtree of it, back as markup
// through an output stream. It keeps one pending line of code points,
// escapes characters as the print mode and the output encoding require,
// breaks lines longer than the wrap option at wrap points, and indents
// element content. The XML printer is what the record store uses; the HTML
// pretty-printer serves the slide writer. Both walk without recursion.
#pragma once
#include <cstdint>

struct html_output;
struct html_lexer;
struct html_node;
struct html_attribute;
struct DivChainMemo;

// Print mode bits, passed down the tree.
enum : int32_t {
  kPrintPreformatted = 1,
  kPrintComment = 2,       // characters go out unchanged
  kPrintAttributeValue = 4,
  kPrintNoWrap = 8,
  kPrintUnescaped = 16,    // markup characters are not turned into references
  kPrintInline = 32,       // inside content holding text: lines break only at blanks
  kPrintText = 64,         // a text node's characters: a tab or line end a reader
                           // would fold or expand goes out as a reference
};

// The wrap option while a construct must not be broken.
inline constexpr int32_t kWrapNever = 0xFFFFFF;

// The printer's state, one per process: the pending line (code points,
// without indentation), its length, the wrap point (0: none) and whether a
// quoted string inside an attribute value is open.
struct printer_state {
  uint32_t* line;
  uint32_t capacity;
  uint32_t length;
  uint32_t wrap_point;
  int32_t in_string;
  // The pending line began inside content that keeps its white space: it
  // is written without indentation, which would be content there.
  bool unindented;
  // What is known of the chains of divs in the tree being walked, while a
  // KeptDivChains lives on this thread; null otherwise.
  DivChainMemo* div_chains;
  // While a KeptDivChains lives: the last text asked whether its print ends
  // in a blank written as it stands, and the answer (see EndsInBareBlank).
  const html_node* bare_blank_text;
  bool bare_blank_end;
};
extern thread_local printer_state g_printer;
void FreeLineBuffer();

// While one lives on a thread (the outermost one counts), the tree walked
// there does not change: whether a div prints without its tags, which turns
// on the chain of divs below it, is worked out once per chain instead of
// once per div, for which a chain of n divs would cost n squared steps.
class KeptDivChains {
 public:
  KeptDivChains();
  ~KeptDivChains();
  KeptDivChains(const KeptDivChains&) = delete;
  KeptDivChains& operator=(const KeptDivChains&) = delete;

 private:
  DivChainMemo* memo_;  // owned; null when an outer one keeps the chains
};

// The options that printing changes for a while (the wrap option inside
// content that must not break, quote-marks inside a doctype, split while
// slides are written): put back as they were when a print ends, also when a
// fatal error abandons it, since they outlive the print.
class KeptPrintOptions {
 public:
  KeptPrintOptions();
  ~KeptPrintOptions();
  KeptPrintOptions(const KeptPrintOptions&) = delete;
  KeptPrintOptions& operator=(const KeptPrintOptions&) = delete;

 private:
  int32_t wrap_;
  int32_t quote_marks_;
  int32_t split_;
};

void PrintNodeAsXml(html_output* out, int32_t mode, int32_t indent, html_lexer* lexer, html_node* node);
// A div that prints without attributes: it has none, or loses every one in
// XML output (a chain of such divs goes on through it).
bool PrintsAsBareDiv(const html_node* node);
// A div that begins with a paragraph, or with divs that do, printed without
// attributes as those divs are, one of them having lost some: a reader of
// the printed page unwraps it.
bool UnwrappedOnRead(const html_node* div);
// An element whose content XML output prints in its place, without its tags.
bool PrintsWithoutTags(const html_node* node);
// The node XML output prints after `node` among its parent's content (the
// content of an element printed without tags standing in its place), or
// null; with `enter`, the search begins inside `node`.
const html_node* PrintedNext(const html_node* node, bool enter = false);
// The first node of the element's content as XML output prints it.
const html_node* FirstPrintedChild(const html_node* element);
void PrintNodeAsHtml(html_output* out, int32_t mode, int32_t indent, html_lexer* lexer, html_node* node);

// Lines.
void EndOutputLine(html_output* out, int32_t indent);
void EndOutputLineIfAny(html_output* out, int32_t indent);
void BreakLineAtWrapPoint(html_output* out, int32_t indent);
// Breaks the line at its wrap point once indent plus line length reaches
// the wrap option.
void BreakLineIfPastWrap(html_output* out, int32_t indent);
void BreakAttributeLine(html_output* out, int32_t indent, int32_t in_string);
void PutLineString(html_output* out, int32_t indent, const char* text);
void PutLineChar(uint32_t code_point, uint32_t position);
// Appends a code point or the bytes of a text to the line.
void AddLineChar(uint32_t code_point);
void AddLineText(const char* text);
// Whether indent plus line length reaches the wrap option.
bool LineReachesWrap(int32_t indent);
// Sets the wrap point at the line's end when indent plus line length is
// below the wrap option.
void SetWrapPointIfFits(int32_t indent);

// Characters.
void PrintChar(html_lexer* lexer, uint32_t code_point, int32_t mode);
// A character of a quoted attribute value. A reader drops a line end there
// and folds a tab, a form feed or a blank after a blank into the blank
// before: such a character goes out as a reference, which it keeps.
// Answers whether a blank was written as it is.
bool PrintValueChar(html_lexer* lexer, uint32_t code_point, int32_t mode, bool after_blank);
void PrintTextRange(html_output* out, int32_t mode, int32_t indent, html_lexer* lexer, uint32_t start, uint32_t end);
void PrintInsertText(html_output* out, html_lexer* lexer);

// Tags and attributes.
// A self-closing element that holds nothing, which prints as its start tag
// alone; one the tree builder put content in (a noframes in a frameset
// written self-closing) prints with its content and end tag.
bool PrintsSelfClosed(const html_node* node);
// An element printed as its start tag alone: self-closed, or of a tag that
// takes no content.
bool PrintsAsEmpty(const html_node* node);
void PrintStartTag(html_output* out, int32_t mode, int32_t indent, html_lexer* lexer, html_node* node);
// The lone blank before the element that a reader would drop there, as a
// reference right after where its start tag stands (see PrintStartTag).
void PrintBlankMovedIn(int32_t mode, html_lexer* lexer, const html_node* element);
void PrintEndTag(html_output* out, int32_t mode, int32_t indent, html_node* node);
void PrintAttributeList(html_output* out, int32_t indent, html_lexer* lexer, html_node* node);
// An element whose attributes are all server code, which XML output leaves
// out: there it prints with none.
bool LosesEveryAttributeInXml(const html_node* node);
// Whether the element prints without attributes: it has none, or loses
// every one as above.
bool PrintsWithoutAttributes(const html_node* node);
void PrintAttribute(html_output* out, int32_t indent, html_lexer* lexer, html_node* node, html_attribute* record);
void PrintAttributeValue(html_output* out, int32_t indent, html_lexer* lexer, const char* value, int32_t quote,
                         bool wrappable);
int FollowsSpace(html_lexer* lexer, const html_node* node);
// A node that XML output writes as a comment, or that is one: a reader
// takes a line end right after it as part of it.
bool PrintsAsXmlComment(const html_lexer* lexer, const html_node* node);
// Whether the node is a text whose first byte is `c`.
bool TextBeginsWith(const html_lexer* lexer, const html_node* node, char c);
// The last text of a body, a cell or a list item ends in a blank (the
// clean-up took the break after it): a reader trims every blank from the
// end of such content, though written as references, but none from before
// a break, which its clean-up takes again; so the XML printer writes a
// break after the text. A cell keeps a blank that is all its text holds.
bool EndsInBlankBeforeTakenBreak(const html_lexer* lexer, const html_node* element);
// Script and style: their text is read as it stands, up to the end tag, so
// it is printed unescaped.
bool HoldsRawText(const html_node* node);

// The other kinds of node.
void PrintComment(html_output* out, int32_t indent, html_lexer* lexer, html_node* node);
// A comment inside inline content: no wrap point before it, no line end after.
void PrintInlineComment(html_output* out, int32_t indent, html_lexer* lexer, html_node* node);
void PrintDoctype(html_output* out, int32_t indent, html_lexer* lexer, html_node* node);
void PrintProcIns(html_output* out, int32_t indent, html_lexer* lexer, html_node* node);
void PrintCDataNode(html_output* out, int32_t indent, html_lexer* lexer, html_node* node);
// An instruction or a CDATA section alone, as inside inline content: no
// wrap point before it, no line end around it.
void PrintProcInsText(html_output* out, int32_t indent, html_lexer* lexer, html_node* node);
void PrintCDataText(html_output* out, int32_t indent, html_lexer* lexer, html_node* node);
void PrintMarkedSection(html_output* out, int32_t indent, html_lexer* lexer, html_node* node);
void PrintAspBlock(html_output* out, int32_t indent, html_lexer* lexer, html_node* node);
void PrintJsteBlock(html_output* out, int32_t indent, html_lexer* lexer, html_node* node);
void PrintPhpBlock(html_output* out, int32_t indent, html_lexer* lexer, html_node* node);
// Text, the kinds above and the document node's children are what both
// printers print alike; false for elements.
bool PrintNonElement(html_output* out, int32_t mode, int32_t indent, html_lexer* lexer, html_node* node);

// The HTML pretty-printer's content rule and the slide writer.
int IndentsContent(const html_node* node);
void WriteSlideFiles(html_lexer* lexer, html_node* document);
// Whether the slide writer is writing its pages: only then does the split
// option hand a body's content to the slide page.
bool WritingSlides();
void PrintSlidePage(html_output* out, int32_t mode, int32_t indent, html_lexer* lexer);
void PrintSlideNavigation(html_output* out, int32_t indent);
int32_t CountSlideHeadings(const html_node* body);
void AddSlideTransition(html_lexer* lexer, html_node* document, int32_t transition, double duration);
