// Conversion of MIME items into rich text.
#include "KavelRTItem.h"
#include "session/session.h"

// not built yet: the conversion of a MIME item; the item is left as it is.
uint16_t KavelRTItem::ConvertFromMIMEBackend(uint32_t /*note_handle*/,
                                             const char* /*mime_item_name*/,
                                             const char* /*options*/, uint16_t /*unused1*/,
                                             const char* /*unused2*/, uint16_t /*unused3*/) {
  return Guarded(this, [&]() -> uint16_t {
    return uint16_t(kStatusBadInput);
  });
}

// not built yet: writing the item's "cid:" pictures to disk; nothing is written.
uint16_t KavelRTItem::ConvertCIDToDisk(const char* /*directory*/, int* converted) {
  return Guarded(this, [&]() -> uint16_t {
    if (converted) *converted = 0;
    return uint16_t(kStatusBadInput);
  });
}
