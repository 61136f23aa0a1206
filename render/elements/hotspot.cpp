// The hotspot renderer's frame: the loop from a hotspot's begin record to
// its end, nested runs of the record stream driver for its content (with an
// anchor that the content closed opened again), the document links inside
// it, and the dispatch of its begin record by kind.
#include <cstring>
#include <string>

#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "render/elements/elements.h"
#include "render/elements/hotspot_internal.h"
#include "render/render_parts.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace genopt;

namespace {

constexpr uint16_t kMaxDepth = 49;

void Trace(const render_info* c, const char* text) {
  if (RendererDebugLevel(c) > 2) LogText(0, "%s", text);
}

uint32_t Flags(const cdrecord_info* r) {
  return r && r->record_length >= kHotspotFlags + 4 ? ReadDword(r->data + kHotspotFlags) : 0;
}

bool InRange(const render_info* c) {
  return c->CurrentRecord &&
         (!c->LastRecord || c->CurrentRecord->record_number <= c->LastRecord->record_number);
}

bool StopsEmbedded(uint16_t s) {
  return s == kSigHotspotContinuationEnd || s == kSigHotspotEnd || s == kSigHotspotEndV4 ||
         IsTableEndSignature(s) || IsTableCellSignature(s);
}

// An embedded control or view of a 0xFFA9 begin: rendered, then the records
// up to its end are passed over.
uint16_t EmbeddedElement(render_info* c, hotspot_call* h, uint16_t kind) {
  if (c->OptionFlagsD & LogImprovements) ++c->ImprovementCount;
  CatchUpMainCursor(c);
  const uint16_t signature = c->CurrentRecord->record_type;
  (void)(kind == hotspot_begin::kControl ? ProcessXMLEmbeddedCtl(c, signature)  // passed over when it does not read;
                                  : ProcessXMLEmbeddedView(c, signature));  // the run keeps a shortage
  while (c->CurrentRecord && !StopsEmbedded(c->CurrentRecord->record_type)) StepHotspot(c);
  if (c->HotspotDepth > 0) --c->HotspotDepth;
  if (h->started_at_begin && IsEndOf(c->CurrentRecord, kSigHotspotEndV4)) StepHotspot(c);
  h->done = true;
  h->result = 0;
  return 0;
}

uint16_t HotspotBegin(render_info* c, hotspot_call* h) {
  cdrecord_info* begin = c->CurrentRecord;
  if (begin->prev && begin->prev->record_type != kSigHotspotBeginV4 && ++c->HotspotDepth > kMaxDepth)
    c->HotspotDepth = kMaxDepth;
  const uint16_t kind = RecordWord(begin, kHotspotKind);
  const uint32_t flags = Flags(begin);
  const bool computed = flags & hotspot_begin::kComputedText, formula = flags & hotspot_begin::kFormula;
  uint16_t status = 0;
  if (kind == hotspot_begin::kPopup || kind == hotspot_begin::kPopupV5) {
    if (computed && !formula) {
      if (kind == hotspot_begin::kPopup) {
        // Nothing written: the hotspot goes on at its end record.
        while (c->CurrentRecord && c->CurrentRecord->record_type != kSigHotspotEnd) StepHotspot(c);
        return 0;
      }
    } else {
      status = RenderComputedOrPopupHotspot(c, h);
      if (h->done || c->CurrentRecord != begin) return status;
    }
  } else if (kind == hotspot_begin::kFile || kind == hotspot_begin::kFileKind10) {
    status = RenderAttachmentHotspot(c, h);
    if (h->done || c->CurrentRecord != begin) return status;
  } else if (kind == hotspot_begin::kButton) {
    status = RenderButtonHotspot(c, h);
    if (h->done || c->CurrentRecord != begin) return status;
  } else if (kind == hotspot_begin::kControl || kind == hotspot_begin::kNamedElement) {
    return EmbeddedElement(c, h, kind);
  }
  if (c->CurrentRecord) StepHotspot(c);
  return status;
}

// A document link record: the first of the hotspot opens its anchor.
uint16_t DocumentLink(render_info* c, hotspot_call* h) {
  if (h->link_open) return 0;
  PushOpenElement(c, 0, "</a>");
  Trace(c, "PXMLH - About to ProcessXMLDoclink #3");
  char* before = CatchUpMainCursor(c);
  const uint16_t status = ProcessXMLDoclink(c, h->enclosing, h->level, 0, &h->same_note);
  if (CatchUpMainCursor(c) == before) {
    // No opening tag was written: there is nothing to close.
    CloseOpenElementsNoText(c, 0, "</a>", 0, 1, 0, 0, 0);
    return status;
  }
  if (c->OptionFlagsB & DisableDoclinks) return status;
  if (h->same_note) {
    char* end = CatchUpMainCursor(c);
    if (end > c->MainBuffer && end[-1] == '>') {
      *--end = '\0';
      c->MainCursor = end;
    }
    AppendOutputString(c, kMainOutput, h->target_written ? ">" : " target=\"_self\">");
    h->same_note = 0;
  }
  h->link_open = 1;
  return status;
}

}  // namespace

void StepHotspot(render_info* c) {
  if (c->CurrentRecord) c->CurrentRecord = c->CurrentRecord->next;
}

bool IsEndOf(const cdrecord_info* r, uint16_t signature) {
  return r && r->record_type == kSigEnd && RecordWord(r, kGroupSignature) == signature;
}

void RememberAnchorEnd(hotspot_call* h, char* end) {
  if (!h->anchor_start || !end || end <= h->anchor_start) return;
  h->anchor_end = end;
  h->anchor_text.assign(h->anchor_start, end);
}

uint16_t NestedHotspotContent(render_info* c, hotspot_call* h) {
  const int was_open = IsElementOpen(c, 0, "</a>", 0);
  const cdrecord_info* started = c->CurrentRecord;
  // A paragraph block that the content opens takes the anchor in again.
  const char* const outer_tag = c->HotspotAnchorTag;
  if (was_open && h->link_open && !h->anchor_text.empty()) c->HotspotAnchorTag = h->anchor_text.c_str();
  const uint16_t status = ProcessXMLStream(c, h->enclosing, static_cast<uint16_t>(h->level + 1), 0);
  c->HotspotAnchorTag = outer_tag;
  // A run that took nothing leaves the loop a record further on.
  if (status == 0 && c->CurrentRecord == started) StepHotspot(c);
  const cdrecord_info* r = c->CurrentRecord;
  if (h->enclosing && h->level && r && r->prev && r->prev->record_type == kSigEnd &&
      IsMatchingEndRecord(h->enclosing, RecordWord(r->prev, kGroupSignature))) {
    h->done = true;
    h->result = 0;
    return 0;
  }
  const bool tag_held = h->anchor_start && h->anchor_end && h->anchor_start < h->anchor_end &&
                        h->anchor_start >= c->MainBuffer && h->anchor_end <= c->MainBuffer + c->BufferCapacity;
  if (!was_open || IsElementOpen(c, 0, "</a>", 0) || !h->link_open || !tag_held) return status;
  char* cursor = CatchUpMainCursor(c);
  if (h->anchor_start >= cursor) return status;
  if (cursor == h->anchor_end + 4) {
    // Only the anchor's closing tag was written since: it is taken back.
    *h->anchor_end = '\0';
    c->MainCursor = h->anchor_end;
  } else {
    const std::string tag(h->anchor_start, h->anchor_end);
    WriteOutputBytes(c, kMainOutput, tag.data(), static_cast<uint32_t>(tag.size()));
  }
  PushOpenElement(c, 0, "</a>");
  return status;
}

uint16_t ProcessXMLHotspot(render_info* c, uint16_t enclosing, uint16_t level) {
  if (!c || !c->CurrentRecord) return 0;
  hotspot_call h;
  h.enclosing = enclosing;
  h.level = level;
  uint16_t status = 0;
  c->InAttachmentHotspot = 0;
  c->AttachmentCaptionClose = nullptr;
  c->AttachmentLinkEntry = 0;
  Trace(c, "PXMLH - IN");
  if (c->CurrentRecord->record_type == kSigBegin) {
    h.started_at_begin = 1;
    StepHotspot(c);
  }
  while (status == 0 && InRange(c)) {
    const uint16_t s = c->CurrentRecord->record_type;
    if (s == kSigPabDefinition || IsTextSignature(s) || s == kSigPreTable) {
      status = NestedHotspotContent(c, &h);
    } else if (s == kSigDocLinkIndexed || s == kSigDocLinkInline) {
      status = DocumentLink(c, &h);
      StepHotspot(c);
    } else if (s == kSigHotspotBegin) {
      status = HotspotBegin(c, &h);
    } else if (s == kSigSectionTitle) {
      status = RenderSectionRecord(c, &h);
    } else if (s == kSigResource) {
      status = RenderHotspotResource(c, &h);
    } else if (s == kSigHotspotBeginV4) {
      status = HotspotBeginV4(c, &h);
    } else if (s == kSigHotspotContinuation) {
      status = HotspotContinuationBegin(c, &h);
    } else if (s < kSigHotspotContinuation) {
      status = HotspotLoopRecord(c, &h);
    } else {
      StepHotspot(c);
    }
    if (h.done) {
      c->AtBlockStart = 0;
      return h.result;
    }
  }
  Trace(c, "PXMLH - OUT");
  if (h.started_at_begin && IsEndOf(c->CurrentRecord, kSigHotspotEndV4)) StepHotspot(c);
  c->AtBlockStart = 0;
  return status;
}
