// The link of a section's expand and collapse views and the pictures it shows.
#include "render/section_links.h"

#include <cstdio>
#include <cstring>

#include "render/render_parts.h"
#include "zip/zip.h"

void WriteSectionToggleLink(render_info* c, int number) {
  char link[96];
  if (c->OptionFlagsF & genopt::PseudoJavaScript) {
    std::snprintf(link, sizeof link, "<a href=\"#\" class=\"expandCollapseSection_%d\">\n", number);
  } else {
    std::snprintf(link, sizeof link, "<a href=\"#\" onclick=\"expandCollapseSection(%d)\">\n", number);
    if (IsBookPage(c)) c->EPubZip->MarkScripted(c->EPubEntryName);
  }
  AppendOutputString(c, kMainOutput, link);
}

std::string SectionIconSource(render_info* c, int32_t icon) {
  const bool collapse = icon == kSectionCollapseIconUsed;
  const char* option = collapse ? c->CollapseIconURL : c->ExpandIconURL;
  if (option && *option) {
    if (c->MimeOutput && collapse && std::strcmp(option, kBuiltInCollapseIcon) == 0) c->SectionIconsUsed |= icon;
    return option;
  }
  const char* name = collapse ? "collapse.gif" : "expand.gif";
  if (IsBookPage(c)) {
    c->SectionIconsUsed |= icon;  // the book adds the icons its pages name
    return std::string("icons/") + name;
  }
  return std::string(c->LocalDominoSymbols ? "icons/" : "/icons/") + name;
}
