// The link kinds of an href that names a Notes target or a file: tried in
// order, the first that claims the href writes it.
#include "html/import/import_context.h"
#include "html/import/link_kinds.h"

[[nodiscard]] plat::STATUS ConvertNotesOrAttachmentLink(rtaction_info* context, html_import_context* import,
                                                        html_node* node, const char* href, bool* claimed) {
  return ConvertOwnFileLink(context, import, node, href, claimed);
}
