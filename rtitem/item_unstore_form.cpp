// The item's removal of the stored form from its note (the removal itself is
// the copy subsystem's, copy/stored_form.h).
#include "KavelRTItem.h"
#include "copy/copy.h"
#include "session/session.h"

uint16_t KavelRTItem::UnstoreForm(const char* options) {
  return Guarded(this, [&]() -> uint16_t {
    if (!Handle) return Status = kStatusNotConnected;
    return Status = UnstoreFormItems(Session, Handle, options);
  });
}
