// The held-back text group of the matching actions.
#include "richtext/engine/action_matching.h"

#include "format/record_signatures.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_families.h"
#include "richtext/engine/action_groups.h"
#include "richtext/records/records.h"
#include "richtext/model/action_context.h"

namespace {

constexpr uint32_t kTextRecordMax = 0xFFFF - kTextChars;

bool NamesText(const uint8_t* record, uint32_t length) { return BegunSignature(record, length) == kSigText; }

bool TextFollows(const cdrecord_info* node) { return node && node->next && node->next->record_type == kSigText; }

void HoldGroupFrom(rtaction_info* c, cdrecord_info* node) {
  c->group_start = node;
  c->group_tail_written = 0;
}

}  // namespace

bool HoldTextGroupRecord(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                         ReemitRecord* out) {
  if (c->node && (c->node->flags & kNodeInserted)) return true;  // re-emitted as it is
  if (signature == kSigBegin && NamesText(record, length)) {
    // A BEGIN opens a group only right before its text.
    if (!c->group_start && TextFollows(c->node)) HoldGroupFrom(c, c->node);
    out->length = 0;
    return true;
  }
  if (signature == kSigTextCompanion) {
    if (!c->group_start) HoldGroupFrom(c, c->node);
    out->length = 0;
    return true;
  }
  if (signature == kSigEnd && NamesText(record, length)) {
    HoldGroupFrom(c, nullptr);
    out->length = 0;
    return true;
  }
  // The group's records behind its text went out with the group.
  if (c->group_start && c->group_tail_written && signature != kSigText) {
    out->length = 0;
    return true;
  }
  return false;
}

plat::STATUS KeepTextRecord(const uint8_t* record, uint32_t length, rtaction_info* c, ReemitRecord* out) {
  plat::STATUS status = 0;
  if (length > kTextChars && c->group_start && c->modifies) {
    status = CopyBeginEndGroup(record, c);
    out->length = 0;
  }
  // A group opened by a text-effect record alone ends with its text.
  if (c->group_start && c->group_start->record_type == kSigTextCompanion) HoldGroupFrom(c, nullptr);
  return status;
}

plat::STATUS WriteTextInGroup(const char* text, uint32_t length, const uint8_t* header, rtaction_info* c) {
  if (!c->modifies || length == 0) return 0;
  plat::STATUS status = 0;
  // A text longer than one record goes into several.
  while (length && !status) {
    const uint16_t part = uint16_t(length > kTextRecordMax ? kTextRecordMax : length);
    status = c->group_start ? CopyBeginEndGroupWithText(text, part, header, c)
                            : AppendCDText(text, part, header, &c->writer);
    text += part;
    length -= part;
  }
  return status;
}
