// The EPUB export of an item, not built yet. It writes nothing and leaves a
// bad-input status in the item.
#include "KavelRTItem.h"
#include "session/session.h"

void KavelRTItem::SaveAsEPubInternal(const char* /*path*/, const char* /*markup*/, const char* /*options*/,
                                     uint16_t /*options_length*/, QueryLinkDataHandler /*query_link_data*/) {
  Guarded(this, [&] {
    // not built yet: the EPUB 2 package of one document (nothing is written)
    Status = kStatusBadInput;
    Error = kStatusDependencyFailed;
  });
}
