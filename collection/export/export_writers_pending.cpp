// The collection export writers.
#include "KavelCollection.h"

void KavelCollection::SaveAsIterInternal(const char*, const char*, const char*, const char*, uint16_t,
                                         const char*, uint16_t, char*, int, const plat::UNIVERSALNOTEID*,
                                         QueryLinkDataHandler, ActOnTextHandler) {
  // not built yet: the iteration writer (CSV, JSON, XML, HTML view table); writes nothing
}

void KavelCollection::SaveAsEPubInternal(const char*, const char*, const char*, uint16_t,
                                         QueryLinkDataHandler, KavelRTItem*, KavelRTItem*) {
  // not built yet: the EPUB 3 writer; writes nothing
}

void KavelCollection::SaveAsMIMEInternal(const char*, uint16_t, const char*, const char*, const char*,
                                         uint16_t, const char*, uint16_t, char*, uint32_t*, int,
                                         ActOnTextHandler, QueryLinkDataHandler, KavelRTItem*,
                                         KavelRTItem*) {
  // not built yet: the one-item writer (HTML, web archive, mail archive); writes nothing
}
