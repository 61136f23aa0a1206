// Hotspots that carry text for the reader: computed text, whose formula's
// result replaces the placeholder text after the begin record, and popups,
// whose text becomes the title of an abbreviation around the content.
#include <algorithm>
#include <cstring>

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

constexpr uint32_t kNoBorder = 0x8, kFormula = 0x10, kComputed = 0x40000, kHighlight = 0x100000;

uint32_t Flags(const cdrecord_info* r) {
  return r->record_length >= kHotspotFlags + 4 ? ReadDword(r->data + kHotspotFlags) : 0;
}

// The begin record's data, bounded by the record.
struct hotspot_data {
  const char* bytes = nullptr;
  uint16_t length = 0;
};

hotspot_data DataOf(const cdrecord_info* r) {
  hotspot_data d;
  if (r->record_length < kHotspotData) return d;
  const uint32_t room = r->record_length - kHotspotData;
  d.bytes = reinterpret_cast<const char*>(r->data + kHotspotData);
  d.length = static_cast<uint16_t>(std::min<uint32_t>(RecordWord(r, kHotspotDataLength), room));
  return d;
}

bool IsHotspotEnd(uint16_t s) {
  return s == kSigHotspotEnd || s == kSigHotspotEndV4 || s == kSigHotspotContinuationEnd;
}

bool StopsWalk(uint16_t s) { return IsHotspotEnd(s) || IsTableEndSignature(s) || IsTableCellSignature(s); }

bool IsPlaceholder(const cdrecord_info* r) {
  if (IsTextSignature(r->record_type)) return true;
  return r->record_type == kSigBegin && IsTextSignature(RecordWord(r, kGroupSignature));
}

// The text of the data: the formula's result, or the data itself. A formula
// that cannot be evaluated gives the empty text, never its compiled bytes.
formula_text TextOf(render_info* c, const hotspot_data& d, bool formula) {
  if (formula) return EvaluateCompiledFormula(c, d.bytes, d.length);
  const uint16_t n = static_cast<uint16_t>(std::min<uint32_t>(d.length, kReturnAreaSize - 1));
  formula_text text;
  text.text.assign(d.bytes, n);
  return text;
}

uint16_t ComputedText(render_info* c, hotspot_call* h, cdrecord_info* begin, const hotspot_data& d) {
  const formula_text text = EvaluateCompiledFormula(c, d.bytes, d.length);
  const uint32_t length = static_cast<uint32_t>(std::strlen(text.text.c_str()));
  if (length == 0) {
    // The placeholder text renders as it stands.
    c->ComputedTextPending = 0;
    CatchUpMainCursor(c);
    return 0;
  }
  c->ComputedTextPending = 1;
  cdrecord_info* r = begin->next;
  while (r && !StopsWalk(r->record_type) && !IsPlaceholder(r)) r = r->next;
  if (!r || !IsPlaceholder(r)) {
    c->ComputedTextPending = 0;
    AppendTextAsHTML(c, text.text.c_str(), static_cast<uint16_t>(length), nullptr, 0, 0, 0, 0, 0);
    CatchUpMainCursor(c);
    return 0;
  }
  c->CurrentRecord = r;
  c->ComputedText = text.text.c_str();
  c->ComputedTextLength = length;
  const uint16_t status = ProcessXMLText(c, begin->record_type, 0, 0);
  c->ComputedTextPending = 0;
  c->ComputedText = nullptr;
  c->ComputedTextLength = 0;
  CatchUpMainCursor(c);
  // The rest of the hotspot is the placeholder's: it is not rendered, up to
  // the hotspot's end (a table's cell or end before it stops the skip).
  cdrecord_info* end = c->CurrentRecord;
  while (end && !StopsWalk(end->record_type)) end = end->next;
  c->CurrentRecord = end && IsHotspotEnd(end->record_type) ? end->next : c->CurrentRecord;
  if (h->started_at_begin && IsEndOf(c->CurrentRecord, kSigHotspotEndV4)) StepHotspot(c);
  h->done = true;
  h->result = status;
  return status;
}

void Popup(render_info* c, hotspot_call* h, const hotspot_data& d, uint32_t flags) {
  const formula_text text = TextOf(c, d, flags & kFormula);
  CatchUpMainCursor(c);
  AppendOutputString(c, kMainOutput, "<abbr");
  // An EPUB page is XHTML 5, which has no colour attribute: its style alone
  // colours the popup there.
  if (c->OptionFlagsE & EPubOutput) {
  } else if (flags & kHighlight)
    AppendOutputString(c, kMainOutput, " bgcolor=\"#ffff00\"");
  else if (!(flags & kNoBorder))
    AppendOutputString(c, kMainOutput, " bgcolor=\"#c0c0c0\"");
  AppendOutputString(c, kMainOutput, " title=\"");
  AppendTextAsHTML(c, text.text.c_str(), static_cast<uint16_t>(text.text.size()), nullptr, 0, 0, 0, 1, 1);
  CatchUpMainCursor(c);
  AppendOutputString(c, kMainOutput, "\"");
  if (!(c->OptionFlagsA & StandardFontTags)) {
    AppendOutputString(c, kMainOutput, " style=\"text-decoration: none;");
    if (flags & kHighlight)
      AppendOutputString(c, kMainOutput, "background-color:#ffff00;");
    else if (!(flags & kNoBorder))
      AppendOutputString(c, kMainOutput, "border:1px solid black;");
    AppendOutputString(c, kMainOutput, "\"");
  }
  AppendOutputString(c, kMainOutput, ">");
  CatchUpMainCursor(c);
  PushOpenElement(c, 0, "</abbr>");
  h->link_open = 1;
  h->popup_open = 1;
}

}  // namespace

uint16_t RenderComputedOrPopupHotspot(render_info* c, hotspot_call* h) {
  cdrecord_info* begin = c->CurrentRecord;
  if (!c->Session) return 0;
  const hotspot_data d = DataOf(begin);
  if (d.length == 0) return 0;
  const uint32_t flags = Flags(begin);
  if ((flags & kFormula) && (flags & kComputed)) return ComputedText(c, h, begin, d);
  Popup(c, h, d, flags);
  return 0;
}
