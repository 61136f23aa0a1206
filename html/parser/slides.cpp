// The slide writer: a document split at the h2 headings of its body, each
// part written as a page of its own ("slide1.html", ...) in the current
// folder, with navigation links between the pages.
#include <cstdio>
#include <cstring>
#include <string>

#include "html/parser/attributes.h"
#include "html/parser/char_classes.h"
#include "html/parser/lexer.h"
#include "html/parser/node.h"
#include "html/parser/options.h"
#include "html/parser/output.h"
#include "html/parser/passes.h"
#include "html/parser/printer.h"
#include "html/parser/tags.h"
#include "platform/files.h"

namespace {

// The slide being written (from 1), the count, and where the next slide's
// content begins among the body's children.
struct slide_state {
  int32_t number;
  int32_t count;
  html_node* cursor;
};
thread_local slide_state g_slides{};

// What every page of the writer holds: a stale page is deleted only when
// it is one of these.
constexpr const char* kSlideMark = "<div onclick=\"document.location='slide";

bool IsH2(const html_node* node) { return node && g_tags.h2 && node->tag == g_tags.h2; }

// One run of the writer: its state and the options it sets go when it
// ends, also when a fatal error abandons it.
struct SlideRun {
  KeptPrintOptions options;
  SlideRun() = default;
  SlideRun(const SlideRun&) = delete;
  SlideRun& operator=(const SlideRun&) = delete;
  ~SlideRun() { g_slides = slide_state{}; }
};

// A page that is passed over takes its content along: the cursor moves
// past its heading and up to the next one, as printing it would.
void PassOverSlideContent() {
  if (IsH2(g_slides.cursor)) g_slides.cursor = g_slides.cursor->next;
  while (g_slides.cursor && !IsH2(g_slides.cursor)) g_slides.cursor = g_slides.cursor->next;
}

void PutFormatted(html_output* out, int32_t indent, const char* format, int32_t n) {
  char text[96];
  std::snprintf(text, sizeof text, format, n);
  PutLineString(out, indent, text);
}

void PrintHr(html_output* out, int32_t indent) {
  AddLineChar('<');
  for (const char* p = "hr"; *p; ++p) AddLineChar(uint32_t(ConvertLetterCase(*p, g_parser_options.uppercase_tags)));
  AddLineText(g_parser_options.output_xml ? " />" : ">");
  if (g_parser_options.indent) EndOutputLineIfAny(out, indent);
}

void SlideFileName(char* name, size_t size, int32_t n) { std::snprintf(name, size, "slide%d.html", n); }

// Whether the file is a page this writer wrote.
bool IsSlidePage(const char* name) {
  std::FILE* file = std::fopen(name, "rb");
  if (!file) return false;
  char head[4096];
  const size_t n = std::fread(head, 1, sizeof head - 1, file);
  std::fclose(file);
  head[n] = '\0';
  return std::strstr(head, kSlideMark) != nullptr;
}

}  // namespace

bool WritingSlides() { return g_slides.count > 0; }

int32_t CountSlideHeadings(const html_node* body) {
  int32_t count = 1;
  for (const html_node* child = body ? body->first_child : nullptr; child; child = child->next)
    if (IsH2(child)) ++count;
  return count;
}

void AddSlideTransition(html_lexer* lexer, html_node* document, int32_t transition, double duration) {
  char text[96];
  if (transition >= 0 && transition <= 23)
    std::snprintf(text, sizeof text, "revealTrans(Duration=%g,Transition=%d)", duration, transition);
  else
    std::snprintf(text, sizeof text, "blendTrans(Duration=%g)", duration);
  html_node* head = LocateHeadElement(document);
  if (!head) return;
  html_node* meta = NewImpliedElement(lexer, "meta");
  AddNodeAttribute(meta, "http-equiv", "Page-Enter");
  AddNodeAttribute(meta, "content", text);
  PrependChildNode(head, meta);
}

void PrintSlideNavigation(html_output* out, int32_t indent) {
  const int32_t s = g_slides.number;
  EndOutputLineIfAny(out, indent);
  PutLineString(out, indent, "<center><small>");
  if (s > 1) {
    PutFormatted(out, indent, "<a href=\"slide%d.html\">previous</a> | ", s - 1);
    EndOutputLineIfAny(out, indent);
    PutLineString(out, indent,
                  s < g_slides.count ? "<a href=\"slide1.html\">start</a> | " : "<a href=\"slide1.html\">start</a>");
    EndOutputLineIfAny(out, indent);
  }
  if (s < g_slides.count) PutFormatted(out, indent, "<a href=\"slide%d.html\">next</a>", s + 1);
  PutLineString(out, indent, "</small></center>");
  EndOutputLineIfAny(out, indent);
}

void PrintSlidePage(html_output* out, int32_t mode, int32_t indent, html_lexer* lexer) {
  const int32_t next = g_slides.number < g_slides.count ? g_slides.number + 1 : 1;
  PutFormatted(out, indent, "<div onclick=\"document.location='slide%d.html'\">", next);
  EndOutputLineIfAny(out, indent);
  if (IsH2(g_slides.cursor)) {
    PrintSlideNavigation(out, indent);
    PrintHr(out, indent);
    PrintNodeAsHtml(out, mode, indent + (g_parser_options.indent ? g_parser_options.indent_spaces : 0), lexer,
                    g_slides.cursor);
    g_slides.cursor = g_slides.cursor->next;
  }
  for (; g_slides.cursor && !IsH2(g_slides.cursor); g_slides.cursor = g_slides.cursor->next) {
    html_node* node = g_slides.cursor;
    if (!g_parser_options.indent && node->tag && (node->tag->model & kModelBlock) && node->previous &&
        node->previous->type == TextNode) {
      EndOutputLine(out, indent);
      EndOutputLine(out, indent);
    }
    PrintNodeAsHtml(out, mode, indent, lexer, node);
  }
  EndOutputLineIfAny(out, indent);
  PutLineString(out, indent, "<br clear=\"all\">");
  EndOutputLineIfAny(out, indent);
  PrintHr(out, indent);
  PrintSlideNavigation(out, indent);
  PutLineString(out, indent, "</div>");
  EndOutputLineIfAny(out, indent);
}

void WriteSlideFiles(html_lexer* lexer, html_node* document) {
  html_node* body = GetBodyElement(document);
  if (!body) return;  // nothing to split
  const SlideRun run;
  g_slides = slide_state{1, CountSlideHeadings(body), body->first_child};
  AddSlideTransition(lexer, document, -1, 3);
  // The pretty-printer hands the body's content to the slide page only
  // while the split option is set.
  g_parser_options.split = 1;
  char name[32];
  for (int32_t s = 1; s <= g_slides.count; ++s) {
    g_slides.number = s;
    SlideFileName(name, sizeof name, s);
    // Written under a part name and renamed when whole: a page that fails
    // midway leaves the page that stood under its name as it was.
    std::string part;
    std::FILE* file = plat::OpenPartFile(name, "w", &part);
    if (!file) {
      PassOverSlideContent();
      continue;
    }
    html_output out;
    InitFileOutputStream(&out, file, g_parser_options.char_encoding);
    PrintNodeAsHtml(&out, 0, 0, lexer, document);
    EndOutputLine(&out, 0);
    if (!plat::ClosePartFile(file, part, name, true)) continue;  // passed over, as a page that does not open
  }
  // Pages left by a longer run before; a file of that name that this
  // writer did not write stays.
  for (int32_t n = g_slides.count + 1;; ++n) {
    SlideFileName(name, sizeof name, n);
    if (!IsSlidePage(name) || std::remove(name) != 0) break;
  }
}
