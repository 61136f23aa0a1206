// The link of a section's expand and collapse views and the pictures it shows.
#include "render/section_links.h"

#include <cstring>

#include "render/render_parts.h"

void WriteSectionToggleLink(render_info* c, int number) {
  const std::string n = std::to_string(number);
  // with a script call, the event's name marks a book's page as scripted
  const std::string link =
      (c->OptionFlagsF & genopt::PseudoJavaScript)
          ? "<a href=\"#\" class=\"expandCollapseSection_" + n + "\">\n"
          : "<a href=\"#\" " + EventAttributeName(c, "onclick") + "=\"expandCollapseSection(" + n + ")\">\n";
  AppendOutputString(c, kMainOutput, link.c_str());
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
