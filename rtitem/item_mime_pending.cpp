// Writing the pictures of a MIME item to disk.
#include "KavelRTItem.h"
#include "session/session.h"

// not built yet: writing the item's "cid:" pictures to disk; nothing is written.
uint16_t KavelRTItem::ConvertCIDToDisk(const char* /*directory*/, int* converted) {
  return Guarded(this, [&]() -> uint16_t {
    if (converted) *converted = 0;
    return uint16_t(kStatusBadInput);
  });
}
