// The attachment family's bodies by action code.
#include "richtext/engine/action.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_structure.h"

plat::STATUS PerformAttachmentAction(const uint8_t* record, uint16_t signature, uint32_t length,
                                     rtaction_info* c, ReemitRecord* out) {
  switch (c->action_code) {
    case kActionOnlyAttachments:
      return PerformOnlyAttachments(record, signature, length, c);
    default:
      return PerformLaterAttachmentAction(record, signature, length, c, out);
  }
}
