// The alternate HTML editor of a rich text field.
#include "KavelRTItem.h"
#include "session/session.h"

// not built yet: preparing the note for an alternate HTML editor; the note is left as it is.
uint16_t KavelRTItem::SetupAlternateEditor(const char* /*editor_name*/, const char* /*field_name*/,
                                           uint16_t /*name_length*/, const char* /*default_text*/) {
  return Guarded(this, [&]() -> uint16_t {
    return 0;
  });
}
