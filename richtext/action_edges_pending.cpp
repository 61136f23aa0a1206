// The routines that run where a target begins and where it ends.
#include "richtext/action.h"

plat::STATUS PerformActionBeforeRecord(const uint8_t*, uint16_t, uint32_t, rtaction_info* c) {
  c->before_ran = 1;
  // The untouched records before the target go out before anything of it.
  if (c->copy_from && c->copy_from < c->walked_records)
    if (plat::STATUS status = CopyUntouchedRecords(c, c->walked_records, 0)) return status;
  // not built yet: what the inserting and other actions write before a target
  return 0;
}

plat::STATUS PerformActionAfterRecord(const uint8_t*, uint16_t, uint32_t, rtaction_info*) {
  // not built yet: what the inserting and other actions write after a target
  return 0;
}
