// The collection export writers.
#include "KavelCollection.h"
#include "session/session.h"

void KavelCollection::SaveAsMIMEInternal(const char*, uint16_t, const char*, const char*, const char*,
                                         uint16_t, const char*, uint16_t, char*, uint32_t*, int,
                                         ActOnTextHandler, QueryLinkDataHandler, KavelRTItem*,
                                         KavelRTItem*) {
  Guarded(this, [&] {
    // not built yet: the one-item writer (HTML, web archive, mail archive); writes nothing
    if (!Status) Status = Error = kStatusBadInput;  // an earlier failure stays the one reported
  });
}
