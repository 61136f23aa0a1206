// The alternate HTML editor of a rich text field.
#include "KavelRTItem.h"

// not built yet: preparing the note for an alternate HTML editor; the note is left as it is.
uint16_t KavelRTItem::SetupAlternateEditor(const char* /*editor_name*/, const char* /*field_name*/,
                                           uint16_t /*name_length*/, const char* /*default_text*/) {
  return 0;
}
