// Action bodies of the later action families.
#include "richtext/engine/action.h"
#include "richtext/engine/action_families.h"

plat::STATUS PerformValueAction(const uint8_t*, uint16_t, uint32_t, rtaction_info* c,
                                ReemitRecord*) {
  if (c->action_code == kActionLocate) return LocateTargetRecord(c);
  // not built yet: the value and property actions other than locate
  return 0;
}

plat::STATUS PerformContainsSomething(const uint8_t*, uint16_t, uint32_t, rtaction_info*,
                                      ReemitRecord*) {
  // not built yet: the test whether the target holds anything
  return 0;
}

plat::STATUS PerformElementAction(const uint8_t*, uint16_t, uint32_t, rtaction_info*,
                                  ReemitRecord*) {
  // not built yet: the element editing actions (records are re-emitted unchanged)
  return 0;
}

plat::STATUS PerformComplexTextAction(const uint8_t*, uint16_t, uint32_t, rtaction_info*,
                                      ReemitRecord*) {
  // not built yet: the complex text action
  return 0;
}

plat::STATUS PerformAttachmentAction(const uint8_t*, uint16_t, uint32_t, rtaction_info*,
                                     ReemitRecord*) {
  // not built yet: the attachment, graphic and wiki actions
  return 0;
}
