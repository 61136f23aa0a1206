// Placeholders of the record copier, which is built beside the copy engine.
#include "copy/copy_services.h"
#include "copy/rendered_fields.h"
#include "copy/row_cells.h"
#include "richtext/engine/engine.h"
#include "richtext/records/records.h"
#include "session/session.h"

plat::STATUS CopyOneRecord(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c) {
  // not built yet: the record copier's own rules (records inside the record window are written as
  // they are, after the rules of rendered-note fields and appended rows)
  ++c->walked_records;
  const uint32_t number = c->node ? c->node->record_number : 0;
  if (c->window_first && number < c->window_first) return 0;
  if (c->window_first && number > c->window_last) return kStatusNotFound;
  if (c->action_code == kActionAppendRenderedNote) {
    bool pass_over = false;
    if (plat::STATUS status = RenderNoteField(record, signature, length, c, &pass_over)) return status;
    if (pass_over) return 0;
  }
  if (c->action_code == kActionAppendRow) {
    RowRecord outcome = RowRecord::kWrite;
    if (plat::STATUS status = ApplyRowCellRules(record, signature, length, c, &outcome)) return status;
    if (outcome != RowRecord::kWrite) return 0;
  }
  const plat::STATUS status = AppendCDRecord(record, signature, length, &c->writer);
  if (status || signature != kSigPabReference) return status;
  return FollowRowReference(c);
}

void ClearParagraphIdMap() {
  // not built yet: the record copier's paragraph-ID map (no pairs are held)
}
