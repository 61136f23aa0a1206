// Element converters of the tree walk that are still to come.
#include "format/statuses.h"
#include "html/import/element_converters.h"

// not built yet: line breaks (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS StartLineBreak(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: font elements (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS StartFontElement(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: the end of font elements (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS CloseFontElement(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: pass-through spans (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS StartPassthruSpan(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: the end of pass-through spans (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS ClosePassthruSpan(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: Notes tabs (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS StartNotesTabs(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: definition lists (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS StartDefinitionList(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: the end of definition lists (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS CloseDefinitionList(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: text pop-ups (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS StartTextPopup(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: the end of text pop-ups (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS CloseTextPopup(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: paragraphs and blocks (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS StartBlockElement(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: the end of paragraphs and blocks (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS CloseBlockElement(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: headings (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS StartHeading(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: the end of headings (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS CloseHeading(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: lists (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS StartList(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: the end of lists (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS CloseList(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: list items (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS StartListItem(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: images (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS StartImage(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
