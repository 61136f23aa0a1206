// Services of the copy and attachment subsystem.
#include "richtext/engine/engine.h"
#include "copy/remove_window.h"

plat::STATUS RemoveWindowRecordCallback(void* context, const char*, uint16_t, uint32_t) {
  ++static_cast<rtaction_info*>(context)->walked_records;
  // not built yet: deleting the objects and attachments the records refer to
  return 0;
}
