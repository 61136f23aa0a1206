// The link kinds of an href that names a Notes target or a file: tried in
// order, the first that claims the href writes it.
#include "html/import/import_context.h"
#include "html/import/link_kinds.h"
#include "html/import/node_helpers.h"

#include <string>

[[nodiscard]] plat::STATUS ConvertNotesOrAttachmentLink(rtaction_info* context, html_import_context* import,
                                                        html_node* node, const char* href, bool* claimed) {
  const plat::STATUS status =
      ConvertNotesLink(context, import, node, href, ParsedTextInNotesSet(import, AnchorOfHref(href)), claimed);
  if (*claimed) return status;
  const plat::STATUS xpages = ConvertXPagesFileLink(context, import, node, href, claimed);
  if (*claimed) return xpages;
  const plat::STATUS own = ConvertOwnFileLink(context, import, node, href, claimed);
  if (*claimed) return own;
  return ConvertImageViewFileLink(context, import, node, href, claimed);
}
