// The links that open and close a section collapsed by CSS, shared by the
// section bars the record loop meets and the section hotspots.
#pragma once
#include <string>

#include "render/render_context.h"

// Whether the renderer's script calls are written as class names instead of
// event attributes: with the pseudo script, and on a book's page whose
// package cannot declare a page scripted (its pages take no events).
bool ScriptCallsAsClasses(render_info* context);

// The built-in icon `file_name` of a section link, or the given URL: beside
// the page in a book, else "icons/" or "/icons/" as the options say.
std::string SectionIconURL(const render_info* context, const char* given, const char* file_name);

// The link that toggles section `number` and its icon, the title to follow:
// an anchor holding a heading with the icon. On a book's page the heading
// holds the anchor (a heading is no phrasing content), the icon has no
// border attribute, and an expand icon the book does not carry (none given)
// is the expand marker.
std::string SectionLinkOpen(render_info* context, int number, const std::string& icon, const char* alt,
                            bool expand);
// What closes the link and its heading after the title.
const char* SectionLinkClose(const render_info* context);
