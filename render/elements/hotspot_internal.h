// The state of one ProcessXMLHotspot call and the steps of its record loop
// that its kinds of hotspot share: the begin records, the hotspot end, the
// nested runs for content and the records between them.
#pragma once
#include <cstdint>
#include <string>

#include "render/render_parts.h"

struct hotspot_call {
  uint16_t enclosing = 0;  // signature of the group the hotspot stands in
  uint16_t level = 0;
  int link_open = 0;         // this call opened an anchor or a popup's abbreviation
  int popup_open = 0;        // that element is the popup's abbreviation
  int started_at_begin = 0;  // the call began on a BEGIN record
  char* anchor_start = nullptr;  // the last anchor opening tag written for the hotspot
  char* anchor_end = nullptr;
  std::string anchor_text;  // the text of that tag, kept when its end is set
  int target_written = 0;
  int same_note = 0;
  bool done = false;  // a step ended the call with `result`
  uint16_t result = 0;
};

// Sets the end of the remembered anchor tag (when it has a start) and keeps
// its text.
void RememberAnchorEnd(hotspot_call* call, char* end);

// The loop's steps; each leaves CurrentRecord where the loop goes on, or
// sets `done`.
uint16_t NestedHotspotContent(render_info* context, hotspot_call* call);
uint16_t HotspotBeginV4(render_info* context, hotspot_call* call);
uint16_t HotspotContinuationBegin(render_info* context, hotspot_call* call);
uint16_t HotspotEnd(render_info* context, hotspot_call* call);
uint16_t HotspotLoopRecord(render_info* context, hotspot_call* call);
void StepHotspot(render_info* context);
// The END that closes a group of that signature.
bool IsEndOf(const cdrecord_info* record, uint16_t signature);

// Kinds of hotspot rendered by their own renderers: computed text and
// popups, file attachments, buttons of a 0xFFA9 begin, the collapsible
// section record and its container, the resource record inside a hotspot,
// and the link kinds of a V4 begin.
uint16_t RenderComputedOrPopupHotspot(render_info* context, hotspot_call* call);
uint16_t RenderAttachmentHotspot(render_info* context, hotspot_call* call);
uint16_t RenderButtonHotspot(render_info* context, hotspot_call* call);
// The buttons from CurrentRecord up to the hotspot's end or a table record;
// when the walk stopped on a hotspot end, the end records after it are
// passed over (up to an END closing a hotspot) and the answer is true.
bool RenderHotspotButtons(render_info* context);
uint16_t RenderSectionRecord(render_info* context, hotspot_call* call);
// At the hotspot's end, the styled section still recorded at its depth
// closes as the body run's end closes it, but only a block on top of the
// element stack is closed before the two divs (SectionBlocks::kOnTop).
void CloseSectionContainer(render_info* context, hotspot_call* call);
uint16_t RenderHotspotResource(render_info* context, hotspot_call* call);
uint16_t RenderHotspotLinkKinds(render_info* context, hotspot_call* call);
