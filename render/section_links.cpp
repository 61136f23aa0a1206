// The link of a section's expand and collapse views and the pictures it shows.
#include "render/section_links.h"

#include <cstring>

#include "render/render_parts.h"

namespace {

// The anchor that toggles section `number`: with a script call, the
// event's name marks a book's page as scripted.
std::string SectionToggleLink(render_info* c, int number) {
  const std::string n = std::to_string(number);
  return ScriptCallsAsClasses(c)
             ? "<a href=\"#\" class=\"expandCollapseSection_" + n + "\">\n"
             : "<a href=\"#\" " + EventAttributeName(c, "onclick") + "=\"expandCollapseSection(" + n + ")\">\n";
}

}  // namespace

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

void WriteSectionLinkOpen(render_info* c, int number, int32_t icon) {
  const std::string link = SectionToggleLink(c, number);
  const std::string picture = "<img src='" + SectionIconSource(c, icon) + "' alt='" +
                              (icon == kSectionCollapseIconUsed ? "collapse section" : "expand section") + "' ";
  const std::string end = std::string(c->EmptyTagEnd ? c->EmptyTagEnd : "") + ">\n";
  const std::string text = IsBookPage(c) ? "<h3>" + link + picture + "style='border:none;'" + end
                                         : link + "<h3>" + picture + "border='0'" + end;
  AppendOutputString(c, kMainOutput, text.c_str());
}

void WriteSectionLinkClose(render_info* c) {
  AppendOutputString(c, kMainOutput, IsBookPage(c) ? "</a></h3>" : "</h3></a>");
}
