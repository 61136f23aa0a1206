// Element converters of the tree walk that are still to come.
#include "format/statuses.h"
#include "html/import/element_converters.h"

// not built yet: tables (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS StartTable(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: the end of tables (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS CloseTable(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: table rows (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS StartTableRow(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: table cells (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS StartTableCell(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: links and anchors (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS StartLink(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: the end of links (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS CloseLink(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: the page background (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS StartBody(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: images (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS StartImage(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: horizontal rules (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS StartHorizontalRule(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
// not built yet: fields (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS StartField(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
