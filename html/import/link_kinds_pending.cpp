// Link kinds still to come.
#include "format/statuses.h"
#include "html/import/link_kinds.h"

// not built yet: Notes links and file attachment links (nothing is written;
// the text comes out as text; refused with a bad-input status)
[[nodiscard]] plat::STATUS ConvertNotesOrAttachmentLink(rtaction_info*, html_import_context*, html_node*, const char*) {
  return kStatusBadInput;
}
