// Element renderers of later steps: the kinds of hotspot, buttons, links,
// fields and layers.
#include "render/elements/elements.h"
#include "render/elements/hotspot_internal.h"

#include "render/render.h"
#include "richtext/records/records.h"
#include "session/session.h"

namespace {

uint16_t Wrapped(const cdrecord_info* r) {
  return r->record_length >= kGroupSignature + 2 ? ReadWord(r->data + kGroupSignature) : 0;
}

// The record after the END that closes the group begun at `begin`, counting
// inner groups of the same kind; null when none does.
cdrecord_info* PastGroupEnd(cdrecord_info* begin) {
  const uint16_t kind = Wrapped(begin);
  int depth = 0;
  for (cdrecord_info* r = begin; r; r = r->next) {
    if (r->record_type == kSigBegin && Wrapped(r) == kind) ++depth;
    if (r->record_type == kSigEnd && Wrapped(r) == kind && --depth == 0) return r;
  }
  return nullptr;
}

}  // namespace

uint16_t ProcessXMLDoclink(render_info* /*context*/, uint16_t /*enclosing*/, uint16_t /*level*/,
                           int /*complete*/, int* same_note) {
  // not built yet: Notes links (writes nothing)
  if (same_note) *same_note = 0;
  return 0;
}

uint16_t ProcessXMLField(render_info* context, uint16_t /*nested_kind*/) {
  // not built yet: fields (renders nothing; a field group is passed over to its END)
  if (!context || !context->CurrentRecord || context->CurrentRecord->record_type != kSigBegin)
    return 0;
  cdrecord_info* end = PastGroupEnd(context->CurrentRecord);
  if (!end) return kStatusBadStructure;
  context->CurrentRecord = end->next;
  return 0;
}

uint16_t ProcessXMLLayer(render_info* context, uint16_t /*nested_kind*/, uint16_t /*level*/) {
  // not built yet: layers (renders nothing and steps past the layer's END)
  if (!context || !context->CurrentRecord || context->CurrentRecord->record_type != kSigBegin)
    return 0;
  cdrecord_info* end = PastGroupEnd(context->CurrentRecord);
  if (!end) return kStatusBadStructure;
  context->CurrentRecord = end->next;
  return 0;
}

// The kinds of hotspot below render nothing of their own yet: the hotspot's
// content renders as ordinary records inside the frame, which goes on.
uint16_t RenderComputedOrPopupHotspot(render_info* /*context*/, hotspot_call* /*call*/) {
  // not built yet: computed text and popups (nothing written)
  return 0;
}

uint16_t RenderAttachmentHotspot(render_info* /*context*/, hotspot_call* /*call*/) {
  // not built yet: attachment hotspots (nothing written)
  return 0;
}

uint16_t RenderButtonHotspot(render_info* /*context*/, hotspot_call* /*call*/) {
  // not built yet: buttons of a hotspot begin (nothing written)
  return 0;
}

uint16_t RenderSectionRecord(render_info* context, hotspot_call* /*call*/) {
  // not built yet: collapsible sections (the section record is passed over)
  StepHotspot(context);
  return 0;
}

void CloseSectionContainer(render_info* /*context*/, hotspot_call* /*call*/) {
  // not built yet: collapsible sections (no container is open)
}

uint16_t RenderHotspotResource(render_info* context, hotspot_call* /*call*/) {
  // not built yet: resource links of a hotspot (the record is passed over)
  StepHotspot(context);
  return 0;
}

uint16_t RenderHotspotLinkKinds(render_info* /*context*/, hotspot_call* /*call*/) {
  // not built yet: URL, link and script-event hotspots (no anchor is opened)
  return 0;
}

uint16_t ProcessXMLButton(render_info* context, uint16_t /*signature*/) {
  // not built yet: buttons (nothing written)
  (void)context;
  return kStatusBadInput;
}
