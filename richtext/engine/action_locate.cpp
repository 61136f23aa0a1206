// Locate (code 1): records the first and the last record of the targets in
// the session's result numbers.
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_families.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

[[nodiscard]] plat::STATUS LocateTargetRecord(rtaction_info* c) {
  SessionGlobals* globals = c->session ? c->session->Globals : nullptr;
  if (!globals) return kStatusBadInput;
  const int32_t property = c->number1;  // FirstRecord and Exists stop at the first target
  if (globals->TargetFirstRecord == 0) {
    globals->TargetFirstRecord = c->walked_records;
    if (property == kActionPropertyFirstRecord || property == kActionPropertyExists) return kStatusNotFound;
  }
  globals->TargetLastRecord = c->walked_records;
  return 0;
}
