// The routines that run where a target begins and where it ends: the
// catch-up copy of the untouched records before it, the new content of the
// inserting actions, and the edge work of the other actions.
#include "KavelRTChunk.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_edge_work.h"
#include "richtext/engine/action_insert.h"
#include "richtext/engine/action_inserts.h"
#include "richtext/records/records.h"
#include "richtext/model/action_context.h"

namespace {

// The records not yet re-emitted go out before anything of the target.
[[nodiscard]] plat::STATUS CatchUp(rtaction_info* c) {
  c->before_ran = 1;
  if (!c->modifies || !c->copy_from || c->copy_from >= c->walked_records) return 0;
  return CopyUntouchedRecords(c, c->walked_records, 0);
}

// In front of a cell record the new content would land in the cell before
// it (or between the table's begin and its first cell): it goes at the
// start of the cell instead, behind the cell record, which the walk then
// does not write again.
[[nodiscard]] plat::STATUS EnterCell(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c) {
  if (!c->node) return 0;
  if (plat::STATUS status = AppendCDRecord(record, signature, length, &c->writer)) return status;
  c->skip_through = c->node->record_number;
  return 0;
}

[[nodiscard]] plat::STATUS Insert(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c, bool before) {
  if (!IsInsertingAction(c->action_code) || InsertsBefore(c) != before) return 0;
  if (before && IsTableCellSignature(signature))
    if (plat::STATUS status = EnterCell(record, signature, length, c)) return status;
  const plat::STATUS status = WriteInsertedContent(record, signature, length, c, before);
  if (!status) MarkItemModified(c);
  return status;
}

}  // namespace

[[nodiscard]] plat::STATUS PerformActionBeforeRecord(const uint8_t* record, uint16_t signature, uint32_t length,
                                       rtaction_info* c) {
  if (plat::STATUS status = CatchUp(c)) return status;
  if (c->action_code == kActionAppendRow) SetRowTargetDepth(c);
  if (plat::STATUS status = Insert(record, signature, length, c, true)) return status;
  return PerformEdgeWorkBefore(record, signature, length, c);
}

[[nodiscard]] plat::STATUS PerformActionAfterRecord(const uint8_t* record, uint16_t signature, uint32_t length,
                                      rtaction_info* c) {
  if (plat::STATUS status = Insert(record, signature, length, c, false)) return status;
  return PerformEdgeWorkAfter(record, signature, length, c);
}
