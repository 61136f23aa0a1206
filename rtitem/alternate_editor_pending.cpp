// The alternate HTML editor of a rich text field.
#include "KavelRTItem.h"
#include "format/statuses.h"
#include "session/session.h"

uint16_t KavelRTItem::SetupAlternateEditor(const char* /*editor_name*/, const char* /*field_name*/,
                                           uint16_t /*name_length*/, const char* /*default_text*/) {
  return Guarded(this, [&]() -> uint16_t {
    // not built yet: preparing the note for an alternate HTML editor (refused with a bad-input status; the note is left as it is)
    return uint16_t(kStatusBadInput);
  });
}
