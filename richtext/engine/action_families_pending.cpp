// Action bodies of the later action families.
#include "richtext/engine/action.h"
#include "session/session.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_edits.h"

[[nodiscard]] plat::STATUS PerformLaterElementAction(const uint8_t*, uint16_t, uint32_t, rtaction_info*,
                                       ReemitRecord*) {
  // not built yet: the other element editing actions (the action is refused with a bad-input status)
  return kStatusBadInput;
}
