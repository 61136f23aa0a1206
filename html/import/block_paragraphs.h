// What the block, heading and list converters share about paragraphs of
// block elements.
#pragma once
#include "platform/types.h"

struct html_import_context;
struct html_node;
struct rtaction_info;

// Every attribute is align "left", dir "ltr" or style
// "line-height:normal;" (names and values in any case); true without any.
bool HasOnlyNeutralAttributes(const html_node* node);
// Every named attribute is dir (empty or "ltr") or align (empty or "left"),
// compared exactly; the renderer's style "line-height:normal;" (exactly so)
// says nothing either.
bool HasOnlyDefaultDirection(const html_node* node);
// The border record of a block or heading from its margins, padding,
// shadow and borders; nothing without a border.
[[nodiscard]] plat::STATUS WriteBlockBorder(rtaction_info* context, html_import_context* import, html_node* node);
// The paragraph of a block element: settings from its CSS, a definition
// shared with an equal earlier one, page breaks, Notes tabs, the paragraph
// record (none for the body's first block), reference, border, font size
// and an empty run.
[[nodiscard]] plat::STATUS StartBlockParagraph(rtaction_info* context, html_import_context* import, html_node* node);
// Frees what the import kept of the fonts of open blocks.
void ReleaseBlockFonts(html_import_context* import);
