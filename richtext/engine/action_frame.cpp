// The per-record action routine: drops records an action consumed ahead of
// the walk, dispatches to the action's family, and re-emits the record.
#include <cassert>

#include "KavelRTItem.h"
#include "RAZAviZiredod.h"
#include "richtext/engine/action.h"
#include "richtext/engine/action_edits.h"
#include "richtext/engine/action_families.h"
#include "richtext/records/records.h"
#include "session/session.h"
#include "richtext/model/action_context.h"

namespace {

[[nodiscard]] plat::STATUS Dispatch(const uint8_t* record, uint16_t signature, uint32_t length, rtaction_info* c,
                      ReemitRecord* out) {
  // Language marking belongs to text runs, whatever family its code is in:
  // its text groups go to the text step as the other text actions' do.
  if (c->action_code == kActionChangeLanguage)
    return IsTextGroupRecord(record, signature, length) ? HandTextGroupOn(record, signature, length, c, out) : 0;
  switch (c->action_family) {
    case ActionFamily::Value: return PerformValueAction(record, signature, length, c, out);
    case ActionFamily::ContainsSomething: return PerformContainsSomething(record, signature, length, c, out);
    case ActionFamily::Element: return PerformElementAction(record, signature, length, c, out);
    case ActionFamily::ComplexText: return PerformComplexTextAction(record, signature, length, c, out);
    case ActionFamily::Attachment: return PerformAttachmentAction(record, signature, length, c, out);
  }
  assert(false && "every family of the table of actions has its body");
  return 0;
}

// Actions whose dropped records are replaced by records they write themselves.
bool DropMarksModified(uint16_t code) {
  return code != kActionChangeFont && code != kActionHighlight && code != kActionHighlightText &&
         code != kActionReplaceText && code != kActionUserReplaceText;
}

[[nodiscard]] plat::STATUS Reemit(const uint8_t* record, uint16_t signature, const ReemitRecord& out,
                    rtaction_info* c) {
  SessionGlobals* globals = c->session ? c->session->Globals : nullptr;
  const bool keep_mark = (c->action_code == kActionLinkMatching || c->action_code == kActionWikiMatching) &&
                         out.data == record && c->node && (c->node->flags & kNodeInserted) && globals;
  const int32_t saved = keep_mark ? globals->insertion_marking : 0;
  if (keep_mark) globals->insertion_marking = 1;
  const plat::STATUS status = ReemitNodeRecord(c, c->node, out.data, signature, out.length);
  if (keep_mark) globals->insertion_marking = saved;
  return status;
}

}  // namespace

[[nodiscard]] plat::STATUS PerformRecordAction(const uint8_t* record, uint16_t signature, uint32_t length,
                                 rtaction_info* c) {
  ReemitRecord out{record, length, nullptr};
  plat::STATUS status = 0;
  if (c->node && c->skip_through >= c->node->record_number) {
    out.length = 0;
  } else {
    c->skip_through = 0;
    status = Dispatch(record, signature, length, c, &out);
  }
  c->before_ran = 0;
  if (c->modifies && !status) {
    if (out.length) {
      status = Reemit(record, signature, out, c);
    } else if (DropMarksModified(c->action_code) && c->writer.item) {
      c->writer.item->Modified = 1;
    }
  }
  if (out.replacement) KavelDeallocate(c->session, __LINE__, __FILE__, out.replacement);
  return status;
}
