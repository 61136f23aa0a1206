// Buttons: a button record becomes a disabled HTML button (or, with
// "TextButtons=", a bracketed text in a grey box) holding its caption in the
// button's font; the buttons of a type-3 hotspot begin are rendered one by
// one and the hotspot's other records passed over.
#include <algorithm>
#include <cstring>

#include "RAZAviZiredod.h"
#include "format/record_layout.h"
#include "format/record_signatures.h"
#include "render/elements/elements.h"
#include "render/elements/hotspot_internal.h"
#include "render/render_parts.h"
#include "richtext/model/model.h"
#include "richtext/records/records.h"
#include "session/session.h"

using namespace genopt;

namespace {

constexpr uint16_t kNoFontMarkupMapping = 0x20;  // the paragraph's mapping suppresses font markup
constexpr uint32_t kColourValueEnd = 7;          // a colour record up to its blue byte

void Trace(const render_info* c, const char* text) {
  if (RendererDebugLevel(c) > 2) LogText(0, "%s", text);
}

bool IsHotspotEnd(uint16_t s) {
  return s == kSigHotspotEnd || s == kSigHotspotEndV4 || s == kSigHotspotContinuationEnd;
}

bool StopsWalk(uint16_t s) { return IsHotspotEnd(s) || IsTableEndSignature(s) || IsTableCellSignature(s); }

// The value (flags, red, green, blue) of the record when it has the
// signature, else null.
const uint8_t* ValueOf(const cdrecord_info* r, uint16_t signature) {
  return r && r->record_type == signature && r->record_length >= kColourValueEnd ? r->data + 2 : nullptr;
}

// The first of the next two records that has the signature.
const uint8_t* NearValue(const cdrecord_info* button, uint16_t signature) {
  const cdrecord_info* next = button->next;
  if (const uint8_t* v = ValueOf(next, signature)) return v;
  return next ? ValueOf(next->next, signature) : nullptr;
}

// The span the caption's font markup opened above `below` is closed with the
// caption: left open, it would take in what follows the button (a link's
// anchor opened inside it is cut off by the next run's markup).
void CloseCaptionSpan(render_info* c, const open_element_info* below) {
  if (c->OptionFlagsF & TextButtons) return;  // the box's span closes with the box
  const open_element_info* top = c->ElementStack;
  if (!top || top == below || !top->closing || std::strcmp(top->closing, "</span>") != 0) return;
  CloseOpenElements(c, 0, "</span>", 1, 1, nullptr, nullptr, 0, 0, 0);
}

void CloseButtonElement(render_info* c) {
  if (c->OptionFlagsF & TextButtons) {
    if (!IsElementOpen(c, 0, "</span>", 1)) return;
    CloseOpenElements(c, 0, "</span>", 1, 1, nullptr, nullptr, 0, 0, 0);
    if (IsElementOpen(c, 0, "</div>", 1)) CloseOpenElements(c, 0, "</div>", 1, 1, nullptr, nullptr, 0, 0, 0);
  } else if (IsElementOpen(c, 0, "</button>", 0)) {
    CloseOpenElements(c, 0, "</button>", 1, 1, nullptr, nullptr, 0, 0, 0);
  }
}

}  // namespace

uint16_t ProcessXMLButton(render_info* c, uint16_t /*signature*/) {
  if (!c) return 0;
  ResetOutputBuffer(c, kSideBuffer1, 0);
  ResetOutputBuffer(c, kSideBuffer2, 0);
  CatchUpMainCursor(c);
  Trace(c, "ProcessXMLButton - IN");
  const cdrecord_info* r = c->CurrentRecord;
  if (!r || r->record_type != kSigButton || r->record_length < kButtonCaption) return 0;
  uint8_t font[4];
  std::memcpy(font, r->data + kButtonFont, 4);
  uint32_t font_id = 0;
  std::memcpy(&font_id, font, sizeof font_id);
  FitFontStyleMappings(c, font_id);
  const uint8_t* colour = NearValue(r, kSigColourMarker);
  const uint8_t* background = NearValue(r, kSigLayer114);
  char* start = CatchUpMainCursor(c);
  const open_element_info* const below_caption = c->ElementStack;
  const _StyleMapping_Info* mapping = c->CurrentStyleMapping;
  if (!mapping || !(mapping->flags & kNoFontMarkupMapping))
    (void)WriteFontTags(font, colour, background, c, 0, 0, 0, 0);  // always 0
  DropRepeatedMarkup(c, start);

  const char* caption = reinterpret_cast<const char*>(r->data + kButtonCaption);
  const uint32_t length = r->record_length - kButtonCaption;
  std::memset(c->DisabledScriptNote, 0, sizeof c->DisabledScriptNote);
  std::strcpy(c->DisabledScriptNote, length == 0 ? "(disabled button)" : " (disabled)");
  const bool text_button = c->OptionFlagsF & TextButtons;
  if (text_button) AppendOutputString(c, kMainOutput, "[");
  WriteCaptionCharacters(c, caption, length, font[0]);
  CatchUpMainCursor(c);
  WriteDisabledScriptNote(c);
  if (text_button) AppendOutputString(c, kMainOutput, "]");
  CloseRunMarkup(c);
  CloseCaptionSpan(c, below_caption);
  CloseButtonElement(c);
  Trace(c, "ProcessXMLButton - OUT");
  c->AtBlockStart = 0;
  return 0;
}

bool RenderHotspotButtons(render_info* c) {
  while (c->CurrentRecord && !StopsWalk(c->CurrentRecord->record_type)) {
    if (c->CurrentRecord->record_type == kSigButton) {
      if (c->OptionFlagsD & LogImprovements) ++c->ImprovementCount;
      CatchUpMainCursor(c);
      (void)ProcessXMLButton(c, kSigButton);  // always 0
      CatchUpMainCursor(c);
    }
    StepHotspot(c);
  }
  if (!c->CurrentRecord || !IsHotspotEnd(c->CurrentRecord->record_type)) return false;
  for (cdrecord_info* r = c->CurrentRecord; r; r = c->CurrentRecord) {
    const bool closes = IsEndOf(r, kSigHotspotEnd) || IsEndOf(r, kSigHotspotEndV4);
    if (closes || !(IsHotspotEnd(r->record_type) || r->record_type == kSigEnd)) break;
    StepHotspot(c);
  }
  return true;
}

uint16_t RenderButtonHotspot(render_info* c, hotspot_call* /*call*/) {
  // The loop goes on with the record where the walk stopped.
  if (RenderHotspotButtons(c) && c->HotspotDepth > 0) --c->HotspotDepth;
  return 0;
}
