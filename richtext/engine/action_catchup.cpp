// The lazy copy of a modifying action: records the walk passes outside a
// target are not re-emitted one by one; the first of them is remembered and
// the run is copied in one piece before anything of a target is written, and
// once more after the walk.
#include <cstring>

#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/records/records.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

// The first saved paragraph definition with the reference's ID.
const char* SavedDefinitionFor(const rtaction_info* c, const cdrecord_info* reference) {
  const SessionGlobals* g = c->session ? c->session->Globals : nullptr;
  if (!g || !g->saved_pab_count) return nullptr;
  const uint16_t id = RecordWord(reference->data, reference->record_length, kPabRefId);
  for (uint32_t i = 0; i < g->saved_pab_count; ++i) {
    const char* pab = g->saved_pabs[i];
    if (pab && ReadWord(pab + kPabId) == id) return pab;
  }
  return nullptr;
}

}  // namespace

[[nodiscard]] plat::STATUS ReemitNodeRecord(rtaction_info* c, const cdrecord_info* node, const uint8_t* record,
                                            uint16_t signature, uint32_t length) {
  const bool may_share = c->action_code == kActionAppendText && node && node->data == record;
  c->writer.share_from = may_share ? node : nullptr;
  const plat::STATUS status = AppendCDRecord(record, signature, length, &c->writer);
  c->writer.share_from = nullptr;
  return status;
}

void MarkUntouchedFrom(rtaction_info* c) {
  c->copy_from = c->walked_records;
  c->copy_from_node = c->node;
}

[[nodiscard]] plat::STATUS CopyUntouchedRecords(rtaction_info* c, uint32_t before, int with_saved_pabs) {
  if (!c->modifies || !c->copy_from) return 0;
  uint32_t number = c->copy_from;
  const uint16_t saved_previous = c->previous_record_type;
  for (cdrecord_info* node = c->copy_from_node; node && node->record_length; node = node->next, ++number) {
    if (before && number >= before) break;
    if (with_saved_pabs && node->record_type == kSigPabReference) {
      if (const char* saved = SavedDefinitionFor(c, node)) {
        // The saved copy holds the block only; its header may say more.
        uint8_t pab[kPabRecordSize];
        std::memcpy(pab, saved, sizeof pab);
        const uint16_t length = SettleParagraphDefinitionLength(pab);
        if (plat::STATUS status = AppendCDRecord(pab, kSigPabDefinition, length, &c->writer))
          return status;
      }
    }
    if (plat::STATUS status = ReemitNodeRecord(c, node, node->data, node->record_type, node->record_length))
      return status;
    c->previous_record_type = node->record_type;
  }
  c->previous_record_type = saved_previous;
  c->copy_from = 0;
  c->copy_from_node = nullptr;
  return 0;
}
