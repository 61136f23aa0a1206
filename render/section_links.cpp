// The links that open and close a section collapsed by CSS.
#include "render/section_links.h"

#include <cstdio>

#include "render/element_attributes.h"
#include "render/option_flags.h"
#include "render/text_conversion.h"
#include "zip/zip.h"

using namespace genopt;

bool ScriptCallsAsClasses(render_info* c) {
  return (c->OptionFlagsF & PseudoJavaScript) || (IsBookPage(c) && !c->EPubZip->scriptedPages);
}

std::string SectionIconURL(const render_info* c, const char* given, const char* file_name) {
  if (given && *given) return given;
  return std::string(IsBookPage(c) || c->LocalDominoSymbols ? "icons/" : "/icons/") + file_name;
}

std::string SectionLinkOpen(render_info* c, int number, const std::string& icon, const char* alt, bool expand) {
  char call[96];
  if (ScriptCallsAsClasses(c))
    std::snprintf(call, sizeof call, "class=\"expandCollapseSection_%d\"", number);
  else
    std::snprintf(call, sizeof call, "%s=\"expandCollapseSection(%d)\"", EventAttributeName(c, "onclick").c_str(),
                  number);
  const std::string link = std::string("<a href=\"#\" ") + call + ">\n";
  const std::string end = c->EmptyTagEnd ? c->EmptyTagEnd : "";
  if (!IsBookPage(c)) return link + "<h3><img src='" + icon + "' alt='" + alt + "' border='0'" + end + ">\n";
  // The book carries no expand icon of its own.
  if (expand && !(c->ExpandIconURL && *c->ExpandIconURL)) return "<h3>" + link + "&#x25B6;";
  return "<h3>" + link + "<img src='" + icon + "' alt='" + alt + "' style='border:none;'" + end + ">\n";
}

const char* SectionLinkClose(const render_info* c) { return IsBookPage(c) ? "</a></h3>" : "</h3></a>"; }
