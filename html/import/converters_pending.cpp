// Element converters of the tree walk that are still to come.
#include "format/statuses.h"
#include "html/import/element_converters.h"

// not built yet: images (nothing is written; refused with a bad-input status)
[[nodiscard]] plat::STATUS StartImage(rtaction_info*, html_import_context*, html_node*) { return kStatusBadInput; }
