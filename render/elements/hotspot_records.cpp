// The records of the later hotspot layout inside a hotspot's loop: the V4
// hotspot begin (sections, buttons, embedded elements and links by type),
// the 0xFF7E begin that drops a hotspot with nothing visible, the hotspot
// end records, and the language, paragraph, table and group records met
// between them.

#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "render/elements/attachment_internal.h"
#include "render/elements/elements.h"
#include "render/elements/hotspot_internal.h"
#include "render/render_parts.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace genopt;

namespace {

constexpr uint16_t kMaxDepth = 49;
constexpr uint16_t kSectionA = 12, kSectionB = 13, kButton = 3, kControl = 28, kControl35 = 35,
                   kView = 19;

uint16_t Wrapped(const cdrecord_info* r) { return RecordWord(r, kGroupSignature); }

bool IsHotspotEnd(uint16_t s) {
  return s == kSigHotspotEnd || s == kSigHotspotEndV4 || s == kSigHotspotContinuationEnd;
}

bool StopsWalk(uint16_t s) {
  return IsHotspotEnd(s) || IsTableEndSignature(s) || IsTableCellSignature(s);
}

void LowerDepth(render_info* c) {
  if (c->HotspotDepth > 0) --c->HotspotDepth;
}

void EndCall(render_info* c, hotspot_call* h) {
  LowerDepth(c);
  if (h->started_at_begin && IsEndOf(c->CurrentRecord, kSigHotspotEndV4)) StepHotspot(c);
  h->done = true;
  h->result = 0;
}

void RememberAnchorStart(render_info* c, hotspot_call* h) {
  if (!h->anchor_start) h->anchor_start = CatchUpMainCursor(c);
}

// Buttons of a type-3 V4 hotspot, up to the hotspot's end or a table record.
uint16_t Buttons(render_info* c, hotspot_call* h) {
  if (RenderHotspotButtons(c)) EndCall(c, h);
  return 0;
}

bool PassedAfterEmbedded(uint16_t s) {
  return s == kSigHotspotEnd || s == kSigHotspotEndV4 || s == kSigKeywordLayout || s == kSigFieldFFF7 ||
         s == kSigHotspotContinuationEnd || s == kSigEnd;
}

uint16_t Embedded(render_info* c, hotspot_call* h, uint16_t type) {
  if (c->OptionFlagsD & LogImprovements) ++c->ImprovementCount;
  CatchUpMainCursor(c);
  const uint16_t signature = c->CurrentRecord->record_type;
  (void)(type == kView ? ProcessXMLEmbeddedView(c, signature)  // the run keeps a shortage;
                       : ProcessXMLEmbeddedCtl(c, signature));  // a control that does not read is passed over
  while (c->CurrentRecord && !StopsWalk(c->CurrentRecord->record_type)) StepHotspot(c);
  while (c->CurrentRecord && PassedAfterEmbedded(c->CurrentRecord->record_type)) StepHotspot(c);
  EndCall(c, h);
  return 0;
}

// Visible content of a 0xFF7E hotspot before its end.
bool Visible(const cdrecord_info* r) {
  const uint16_t s = r->record_type;
  if (s == kSigHotspotBeginV4) {
    const uint16_t type = RecordWord(r, kHotspotKind);
    return type == kSectionA || type == kSectionB || type == kButton;
  }
  if (IsTextSignature(s)) return r->record_length > kTextChars;
  if ((s == kSigBegin || s == kSigEnd) && IsTextSignature(Wrapped(r))) return false;
  return !(s == kSigResource || s == kSigColourMarker || s == kSigHotspotContinuation ||
           s == kSigTargetFrame);
}

// The hotspot goes on past a language id the note does not name, as the
// record loop and table cells do; only an unreadable item ends it.
uint16_t LanguageBegins(render_info* c) {
  if (const uint16_t status = BeginLanguageRun(c)) return status;
  StepHotspot(c);
  return 0;
}

}  // namespace

uint16_t HotspotBeginV4(render_info* c, hotspot_call* h) {
  cdrecord_info* begin = c->CurrentRecord;
  RememberAnchorStart(c, h);
  if (++c->HotspotDepth > kMaxDepth) c->HotspotDepth = kMaxDepth;
  // Hotspots nested past the deepest depth share it: a section still open
  // there is closed before another takes its place, not left unclosed.
  CloseSectionContainer(c, h);
  c->HotspotBeginRecords[c->HotspotDepth] = nullptr;
  const uint16_t type = RecordWord(begin, kHotspotKind);
  // Only the container form keeps a section recorded: its end closes it.
  // The classic form closes its own markup and records nothing.
  if (type == kSectionA || type == kSectionB) {
    for (cdrecord_info* r = begin->next;
         (c->OptionFlagsE & BrixLinksSections) && r && r->record_type != kSigHotspotEndV4; r = r->next) {
      if (r->record_type == kSigSectionTitle) {
        RecordSectionStart(c, c->HotspotDepth, r);
        break;
      }
    }
    StepHotspot(c);
    return 0;
  }
  if (type == kButton) return Buttons(c, h);
  if (type == kControl || type == kControl35 || type == kView) return Embedded(c, h, type);
  if (h->link_open || (c->OptionFlagsC & SuppressLinks)) {
    StepHotspot(c);
    return 0;
  }
  const uint16_t status = RenderHotspotLinkKinds(c, h);
  if (h->done) return status;
  CatchUpMainCursor(c);
  if (c->CurrentRecord == begin) StepHotspot(c);
  return status;
}

uint16_t HotspotContinuationBegin(render_info* c, hotspot_call* h) {
  cdrecord_info* end = nullptr;
  bool visible = false;
  for (cdrecord_info* r = c->CurrentRecord->next; r; r = r->next) {
    if (r->record_type == kSigHotspotEndV4) {
      end = r;
      break;
    }
    if (Visible(r)) visible = true;
  }
  if (!visible && end) {
    c->CurrentRecord = end->next;
    if (h->started_at_begin && IsEndOf(c->CurrentRecord, kSigHotspotEndV4)) StepHotspot(c);
    h->done = true;
    h->result = 0;
    return 0;
  }
  RememberAnchorStart(c, h);
  StepHotspot(c);
  return 0;
}

uint16_t HotspotEnd(render_info* c, hotspot_call* h) {
  CloseSectionContainer(c, h);
  LowerDepth(c);
  // A caption wrapper that no picture closed is closed here, with its link.
  if (c->InAttachmentHotspot) CloseAttachmentCaption(c);
  if (h->link_open && c->AttachmentLinkEntry != kCaptionLinkClosed) {
    if (h->popup_open && IsElementOpen(c, 0, "</abbr>", 0)) {
      CloseOpenElementsNoText(c, 0, "</abbr>", 1, 1, 0, 0, 0);
      h->popup_open = 0;
    } else if (IsElementOpen(c, 0, "</a>", 0)) {
      CloseOpenElementsNoText(c, 0, "</a>", 1, 1, 0, 0, 0);
    }
  }
  while (c->HotspotDepth && (c->OptionFlagsB & SectionsInCSS) && !c->InAttachmentHotspot &&
         IsElementOpen(c, 0, "</div>", 0) && GetOpenElementValue(c, 0, "</div>", 0) == c->HotspotDepth) {
    if (!CloseOpenElementsNoText(c, 0, "</div>", 1, 1, 0, 0, 0)) break;
  }
  c->AttachmentCaptionClose = nullptr;
  c->AttachmentLinkEntry = 0;
  c->InAttachmentHotspot = 0;
  c->HotspotLinkOpen = 0;
  CatchUpMainCursor(c);
  cdrecord_info* r = c->CurrentRecord;
  if (r->record_type == kSigHotspotEnd && r->next && r->next->record_type == kSigHotspotEnd) StepHotspot(c);
  StepHotspot(c);
  if (c->CurrentRecord && c->CurrentRecord->record_type == kSigEnd) StepHotspot(c);
  h->done = true;
  h->result = 0;
  return 0;
}

uint16_t HotspotLoopRecord(render_info* c, hotspot_call* h) {
  const cdrecord_info* r = c->CurrentRecord;
  const uint16_t s = r->record_type;
  if (IsHotspotEnd(s)) return HotspotEnd(c, h);
  switch (s) {
    case kSigLanguageEnd:
      c->LanguageActive = 0;
      StepHotspot(c);
      return 0;
    case kSigLanguageBegin:
      return LanguageBegins(c);
    case kSigParagraph:
    case kSigPabReference:
    case kSigGraphic:
    case kSigTableBegin:
    case kSigNestedTableBegin:
      return NestedHotspotContent(c, h);
    case kSigTableCell:
    case kSigNestedTableCell:
      c->AtBlockStart = 1;
      StepHotspot(c);
      return 0;
    case kSigTableEnd:
    case kSigNestedTableEnd:
      if (h->level == 0) {
        StepHotspot(c);
      } else {
        h->done = true;
        h->result = 0;
      }
      return 0;
    case kSigBegin: {
      const uint16_t w = Wrapped(r);
      if (w == kSigDocLinkIndexed || w == kSigDocLinkInline || w == kSigSectionTitle) {
        StepHotspot(c);
        return 0;
      }
      return NestedHotspotContent(c, h);
    }
    case kSigEnd: {
      const uint16_t w = Wrapped(r);
      if (w == kSigDocLinkIndexed || w == kSigDocLinkInline || w == kSigSectionTitle || IsTextSignature(w)) {
        StepHotspot(c);
      } else {
        h->done = true;
        h->result = 0;
      }
      return 0;
    }
    default:
      StepHotspot(c);
      return 0;
  }
}
