// The start and closing phases of the elements that the tree walk hands
// over: each answers the status of its step, which the walk keeps in the
// context; a start phase may ask the walk to move on (walk_control).
#pragma once
#include "platform/types.h"

struct html_import_context;
struct html_node;
struct rtaction_info;

using ElementPhase = plat::STATUS (*)(rtaction_info* context, html_import_context* import, html_node* node);

// Inline elements: line breaks, font elements, pass-through spans, Notes
// tabs, definition lists and text pop-ups.
[[nodiscard]] plat::STATUS StartLineBreak(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS StartFontElement(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS CloseFontElement(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS StartPassthruSpan(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS ClosePassthruSpan(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS StartNotesTabs(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS StartDefinitionList(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS CloseDefinitionList(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS StartTextPopup(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS CloseTextPopup(rtaction_info* context, html_import_context* import, html_node* node);
// Gaps between the texts of elements without records of their own: a
// blank (options, buttons) or a line break (group boxes, legends, terms and
// descriptions), each only after text that ends in a word.
[[nodiscard]] plat::STATUS StartBlankGap(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS CloseBlankGap(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS LineGap(rtaction_info* context, html_import_context* import, html_node* node);
// After a block the walk has no paragraph for: a line break before text
// that follows it in the same paragraph.
[[nodiscard]] plat::STATUS CloseBlockGap(rtaction_info* context, html_import_context* import, html_node* node);
// Paragraphs, blocks and headings.
[[nodiscard]] plat::STATUS StartBlockElement(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS CloseBlockElement(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS StartHeading(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS CloseHeading(rtaction_info* context, html_import_context* import, html_node* node);
// Lists.
[[nodiscard]] plat::STATUS StartList(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS CloseList(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS StartListItem(rtaction_info* context, html_import_context* import, html_node* node);
// The definition of a list item's text after `table` when the table sits in
// one: the list's, without its bullet or number, level with the item's text;
// false (and `pab` untouched) outside a list item.
bool ItemTextAfterTable(rtaction_info* context, html_import_context* import, html_node* table, uint8_t* pab);
// Tables.
[[nodiscard]] plat::STATUS StartTable(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS CloseTable(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS StartTableRow(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS StartTableCell(rtaction_info* context, html_import_context* import, html_node* node);
// Links, the page background, images, rules and fields.
[[nodiscard]] plat::STATUS StartLink(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS CloseLink(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS StartBody(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS StartImage(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS StartHorizontalRule(rtaction_info* context, html_import_context* import, html_node* node);
[[nodiscard]] plat::STATUS StartField(rtaction_info* context, html_import_context* import, html_node* node);
