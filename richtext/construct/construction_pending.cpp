// Builders of rich text construction reached by the inserting actions.
#include "richtext/construct/construction.h"

#include "session/session.h"

// not built yet: file attachments with icons (nothing is attached)
plat::STATUS AttachFileWithIcon(const char*, const char*, const char*, int32_t, const char*, rtaction_info*) {
  return 0;
}
