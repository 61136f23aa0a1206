// Collapsible sections that the renderer wrote: recognising the markup of a
// section and its title, and turning such a div back into a section.
#pragma once
#include <cstdint>

#include "platform/types.h"

struct html_import_context;
struct html_node;
struct rtaction_info;

inline constexpr uint16_t kSectionPartSize = 64;
inline constexpr uint16_t kSectionTitleSize = 100;

// 1 when the node is the renderer's section markup (the section div, the
// table of a section with a twisty image, or the header in table form),
// else 0. Only looks at the tree. Each output may be null; the first and
// last parts (kSectionPartSize) and the title (kSectionTitleSize) are left
// as they were when the markup holds no such text; the title font, colour
// and colour flags come from the header's class in the div form. Only
// the import's note of whether the page holds a twisty image is kept.
int ReadRenderedSection(html_import_context* import, html_node* node, char* first, char* title, char* last,
                        uint32_t* title_font, uint32_t* title_colour, uint16_t* colour_flags);

// At a div's start: when the div is a rendered section, writes the section
// (its title bar from the title parts, its border style and colour) and
// moves the insertion point into its body; `*started` tells whether it did.
[[nodiscard]] plat::STATUS StartRenderedSection(rtaction_info* context, html_import_context* import,
                                                html_node* node, bool* started);
// At the closing of a section div that started a section: the paragraph in
// force before the section comes back and the section is ended; `*ended`
// tells whether the div was one.
[[nodiscard]] plat::STATUS CloseRenderedSection(rtaction_info* context, html_import_context* import,
                                                html_node* node, bool* ended);
