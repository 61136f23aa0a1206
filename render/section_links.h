// What the expand and collapse views of a section drawn in CSS share: the
// link that shows or hides the section, the heading it holds the title in,
// and the pictures the links show.
#pragma once
#include <cstdint>
#include <string>

#include "format/section_icons.h"

struct render_info;

// The picture a section's expand or collapse link shows (`icon`:
// kSectionExpandIconUsed or kSectionCollapseIconUsed): the graphic the
// options give, else the renderer's own, named from the page ("icons/...")
// with LocalDominoSymbols and in a book's page, else from the server's root
// ("/icons/..."). A book's page that names its own icon, and MIME output that
// names the built-in collapse icon, note the icon used, so that the book or
// the message carries its picture.
std::string SectionIconSource(render_info* context, int32_t icon);

// Writes the link that shows or hides section `number` and the heading with
// its expand or collapse picture (`icon` as above), the title to follow. The
// link calls the page's script, or names the call as a class that a script
// of the host binds (ScriptCallsAsClasses); a book's page whose link calls
// the script is marked as scripted. On a book's page the heading holds the
// link (a heading is no phrasing content) and the picture's border is
// styled, not an attribute; elsewhere the link holds the heading.
void WriteSectionLinkOpen(render_info* context, int number, int32_t icon);
// Writes what closes the link and its heading after the title.
void WriteSectionLinkClose(render_info* context);
