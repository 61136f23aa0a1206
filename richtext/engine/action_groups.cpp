// Re-emitting the text group (BEGIN, markers, text records, END) that a text
// action is changing, as it stands or with new text.
#include "richtext/engine/action.h"
#include "richtext/engine/action_groups.h"
#include "richtext/records/records.h"
#include "richtext/model/action_context.h"

namespace {

[[nodiscard]] plat::STATUS Emit(const cdrecord_info* node, rtaction_info* c) {
  return AppendCDRecord(node->data, node->record_type, node->record_length, &c->writer);
}

bool EndsLead(const cdrecord_info* node) {
  return node->record_type == kSigText || IsEndRecord(node->record_type);
}

// Writes the lead of the group up to its first text record or END; with
// new text, the first text record is replaced (or the text goes before the
// END). Returns the node after the lead and whether a BEGIN was seen.
[[nodiscard]] plat::STATUS EmitLead(rtaction_info* c, const char* text, uint16_t length, const uint8_t* header,
                      bool replace, const cdrecord_info** rest, bool* begun) {
  plat::STATUS status = 0;
  *begun = false;
  const cdrecord_info* node = c->group_start;
  for (; node; node = node->next) {
    if (IsBeginRecord(node->record_type)) *begun = true;
    if (replace && EndsLead(node)) {
      status = AppendCDText(text, length, header, &c->writer);
      if (status || node->record_type == kSigText) {
        node = node->next;
        break;
      }
      status = Emit(node, c);  // the END after the new text
      node = nullptr;
      break;
    }
    status = Emit(node, c);
    if (status || EndsLead(node)) {
      node = node->next;
      break;
    }
  }
  *rest = node;
  return status;
}

// With a BEGIN: skips the group's other text records and re-emits the rest
// through its END. The walk then holds those records back when it reaches
// them, so that they are not written twice.
[[nodiscard]] plat::STATUS EmitTail(rtaction_info* c, const cdrecord_info* node, plat::STATUS status) {
  c->group_tail_written = 1;
  for (; node && !status; node = node->next) {
    if (node->record_type == kSigText) continue;
    status = Emit(node, c);
    if (IsEndRecord(node->record_type)) break;
  }
  return status;
}

}  // namespace

[[nodiscard]] plat::STATUS CopyBeginEndGroup(const uint8_t*, rtaction_info* c) {
  if (!c->group_start) return 0;
  const cdrecord_info* rest = nullptr;
  bool begun = false;
  plat::STATUS status = EmitLead(c, nullptr, 0, nullptr, false, &rest, &begun);
  if (status || !begun) return status;
  // A lead that already ended at the group's END leaves nothing behind it.
  return rest && rest->prev && IsEndRecord(rest->prev->record_type) ? status : EmitTail(c, rest, status);
}

[[nodiscard]] plat::STATUS CopyBeginEndGroupWithText(const char* text, uint16_t length, const uint8_t* header,
                                       rtaction_info* c) {
  if (!c->group_start) return 0;
  const cdrecord_info* rest = nullptr;
  bool begun = false;
  plat::STATUS status = EmitLead(c, text, length, header, true, &rest, &begun);
  if (status || !begun || !rest) return status;
  return EmitTail(c, rest, status);
}
