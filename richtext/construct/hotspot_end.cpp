// The end of a hotspot: its end record and the END of its group.
#include "richtext/construct/construction.h"
#include "richtext/construct/construct.h"
#include "richtext/model/action_context.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

// Appends two records in order: a two-byte end record whose first byte is the low byte of
// end_signature, then an END naming the same signature. If the first append fails, its status is
// returned and no END follows.
[[nodiscard]] plat::STATUS AppendHotspotEnd(rtaction_info* context, uint16_t end_signature, int32_t) {
  if (!context) return kStatusBadInput;
  const uint8_t record[2] = {uint8_t(end_signature), 2};
  if (plat::STATUS status = AppendCDRecord(record, end_signature, sizeof record, &context->writer)) return status;
  return AppendCDEnd(end_signature, 0, &context->writer);
}

[[nodiscard]] plat::STATUS EndImportHotspot(rtaction_info* context, uint16_t end_signature, int32_t unused) {
  return AppendHotspotEnd(context, end_signature, unused);
}
