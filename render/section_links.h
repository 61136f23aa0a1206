// What the expand and collapse views of a section drawn in CSS share: the
// link that shows or hides the section and the pictures the links show.
#pragma once
#include <cstdint>
#include <string>

#include "format/section_icons.h"

struct render_info;

// The link that shows or hides section `number`: a call of the page's
// script, or with PseudoJavaScript a class that a script of the host binds.
// A book's page whose link calls the script is marked as scripted.
void WriteSectionToggleLink(render_info* context, int number);

// The picture a section's expand or collapse link shows (`icon`:
// kSectionExpandIconUsed or kSectionCollapseIconUsed): the graphic the
// options give, else the renderer's own, named from the page ("icons/...")
// with LocalDominoSymbols and in a book's page, else from the server's root
// ("/icons/..."). A book's page that names its own icon, and MIME output that
// names the built-in collapse icon, note the icon used, so that the book or
// the message carries its picture.
std::string SectionIconSource(render_info* context, int32_t icon);
