// Rewriting the attachment links of a parsed tree.
#include "html/import/attachment_links.h"

#include "html/import/import_context.h"
#include "session/session.h"

// not built yet: rewriting attachment and "cid:" links (the tree is left as
// it is and the import reports bad input)
void RewriteAttachmentLinks(rtaction_info*, html_import_context* import, html_node*, int32_t) {
  if (import) import->status = kStatusBadInput;
}
